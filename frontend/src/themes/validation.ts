// Checks a theme read from a file or from the settings table.

import { z } from 'zod';
import { isBuiltInThemeId } from './builtInThemes';
import { OPTIONAL_COLOR_KEYS, REQUIRED_COLOR_KEYS } from './types';
import type { Theme, ThemeValidationError, ThemeValidationResult } from './types';

const HEX_MESSAGE = 'Must be a valid hex color (e.g., #FFFFFF)';
const hexColor = z.string().regex(/^#[0-9a-fA-F]{6}$/, HEX_MESSAGE);

const colorsSchema = z.object({
  ...Object.fromEntries(REQUIRED_COLOR_KEYS.map((k) => [k, hexColor])),
  ...Object.fromEntries(OPTIONAL_COLOR_KEYS.map((k) => [k, hexColor.optional()])),
}) as unknown as z.ZodType<Theme['colors']>;

// Emptiness has its own message, so the pattern accepts the empty text.
const THEME_ID_PATTERN = /^[a-z0-9-]*$/;

// A missing name reads the same as an empty one.
const themeName = z
  .string({ error: (issue) => (issue.input === undefined ? 'Theme name is required' : undefined) })
  .min(1, 'Theme name is required')
  .max(50, 'Theme name must be 50 characters or less');

const optionalTexts = {
  description: z.string().max(200, 'Description must be 200 characters or less').optional(),
  author: z.string().max(100, 'Author must be 100 characters or less').optional(),
  version: z.string().max(20, 'Version must be 20 characters or less').optional(),
};

// What a file may hold: the id is optional and checked with the library's
// own messages; it is derived from the name when absent.
const importSchema = z.object({
  id: z.string().min(1).max(50).regex(THEME_ID_PATTERN).optional(),
  name: themeName,
  ...optionalTexts,
  colors: colorsSchema,
});

export const themeSchema = z.object({
  id: z
    .string()
    .min(1, 'Theme ID is required')
    .max(50, 'Theme ID must be 50 characters or less')
    .regex(THEME_ID_PATTERN, 'Theme ID must be lowercase alphanumeric with hyphens only'),
  name: themeName,
  ...optionalTexts,
  colors: colorsSchema,
  isBuiltIn: z.boolean().optional(),
});

export function deriveThemeId(name: string): string {
  return name
    .toLowerCase()
    .replace(/\s+/g, '-')
    .replace(/[^a-z0-9-]/g, '')
    .slice(0, 50);
}

function issuesOf(error: z.ZodError): ThemeValidationError[] {
  return error.issues.map((issue) => ({ field: issue.path.map(String).join('.'), message: issue.message }));
}

export function validateThemeData(data: unknown): ThemeValidationResult {
  const parsed = importSchema.safeParse(data);
  if (!parsed.success) return { valid: false, errors: issuesOf(parsed.error) };

  const input = parsed.data;
  const id = input.id ?? deriveThemeId(input.name);
  if (isBuiltInThemeId(id)) {
    return { valid: false, errors: [{ field: 'id', message: `Theme ID "${id}" conflicts with a built-in theme` }] };
  }

  const built: Theme = {
    id,
    name: input.name,
    description: input.description,
    author: input.author,
    version: input.version,
    colors: input.colors,
    isBuiltIn: false,
  };
  const checked = themeSchema.safeParse(built);
  if (!checked.success) return { valid: false, errors: issuesOf(checked.error) };
  return { valid: true, errors: [], theme: checked.data as Theme };
}
