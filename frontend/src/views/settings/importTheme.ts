// Reading a theme file chosen by the user, up to the point of installing it.

import type { ThemeSummary, ThemeValidationResult } from '@/themes';
import { baseThemeColors } from '@/themes';

export interface ImportError {
  message: string;
  field?: string;
}

export type ImportOutcome = { ok: true; theme: Omit<ThemeSummary, 'isBuiltIn'> } | { ok: false; error: ImportError };

export async function readThemeFile(
  file: Pick<File, 'name' | 'text'>,
  validate: (data: unknown) => ThemeValidationResult,
  installedIds: ReadonlySet<string>,
): Promise<ImportOutcome> {
  if (!file.name.toLowerCase().endsWith('.json')) {
    return { ok: false, error: { message: 'Only JSON files are supported' } };
  }
  const text = await file.text();
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    return { ok: false, error: { message: 'Invalid JSON syntax in theme file' } };
  }
  const result = validate(data);
  if (!result.valid) {
    const first = result.errors[0];
    return { ok: false, error: { message: first?.message ?? 'Invalid theme', field: first?.field || undefined } };
  }
  const theme = result.theme;
  if (!theme) return { ok: false, error: { message: 'Failed to parse theme' } };
  if (installedIds.has(theme.id)) {
    return { ok: false, error: { message: `A theme with ID "${theme.id}" is already installed`, field: 'id' } };
  }
  // Only the six required colours are kept: the others are derived when applied.
  return {
    ok: true,
    theme: { id: theme.id, name: theme.name, description: theme.description, colors: baseThemeColors(theme.colors) },
  };
}
