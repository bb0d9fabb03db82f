// The shape of a theme: a named set of the twenty interface colours.

export const REQUIRED_COLOR_KEYS = [
  'surfacePrimary',
  'surfaceSecondary',
  'textPrimary',
  'textSecondary',
  'borderDefault',
  'accent',
] as const;

export const OPTIONAL_COLOR_KEYS = [
  'surfaceElevated',
  'surfaceHover',
  'surfaceActive',
  'textTertiary',
  'textInverse',
  'borderStrong',
  'borderSubtle',
  'borderFocus',
  'accentHover',
  'accentInteractive',
  'accentSuccess',
  'accentWarning',
  'accentError',
  'accentInfo',
] as const;

export type RequiredColorKey = (typeof REQUIRED_COLOR_KEYS)[number];
export type OptionalColorKey = (typeof OPTIONAL_COLOR_KEYS)[number];

// The six colours every theme must give; the rest can be derived from them.
export type BaseThemeColors = Record<RequiredColorKey, string>;

export type ThemeColors = BaseThemeColors & Partial<Record<OptionalColorKey, string>>;

// All twenty, as the built-in themes carry them.
export type FullThemeColors = Record<RequiredColorKey | OptionalColorKey, string>;

export interface Theme {
  id: string;
  name: string;
  description?: string;
  author?: string;
  version?: string;
  colors: ThemeColors;
  isBuiltIn?: boolean;
}

// What the settings view works with: the theme without its optional colours.
export interface ThemeSummary {
  id: string;
  name: string;
  description?: string;
  colors: BaseThemeColors;
  isBuiltIn: boolean;
}

export interface ThemeValidationError {
  field: string;
  message: string;
}

export interface ThemeValidationResult {
  valid: boolean;
  errors: ThemeValidationError[];
  theme?: Theme;
}

export function baseThemeColors(colors: ThemeColors): BaseThemeColors {
  return {
    surfacePrimary: colors.surfacePrimary,
    surfaceSecondary: colors.surfaceSecondary,
    textPrimary: colors.textPrimary,
    textSecondary: colors.textSecondary,
    borderDefault: colors.borderDefault,
    accent: colors.accent,
  };
}
