export { builtInThemes, isBuiltInThemeId, type BuiltInTheme } from './builtInThemes';
export { DEFAULT_THEME_ID, THEME_SETTING_KEYS } from './constants';
export { alpha, isDarkTheme, lighten, mix, parseHex } from './colors';
export { applyThemeVariables, resolveThemeColors } from './applyThemeVariables';
export { deriveThemeId, validateThemeData } from './validation';
export { useThemeStore, type ThemeState } from './themeStore';
export { useThemeInit } from './useThemeInit';
export { useThemeSettings, summarizeTheme, type ThemeSettings } from './useThemeSettings';
export * from './types';
