export const DEFAULT_THEME_ID = 'dark';

export const THEME_SETTING_KEYS = {
  ACTIVE_THEME: 'theme.active',
  CUSTOM_THEMES: 'theme.custom',
} as const;
