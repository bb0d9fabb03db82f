import { useMemo } from 'react';
import { useThemeStore } from './themeStore';
import { baseThemeColors, type Theme, type ThemeSummary, type ThemeValidationResult } from './types';

export interface ThemeSettings {
  activeThemeId: string;
  themes: ThemeSummary[];
  customThemes: ThemeSummary[];
  loading: boolean;
  error: string | null;
  onSelectTheme(id: string): Promise<void>;
  onInstallTheme(theme: Omit<ThemeSummary, 'isBuiltIn'>): Promise<void>;
  onDeleteTheme(id: string): Promise<void>;
  validateThemeImport(data: unknown): ThemeValidationResult;
  clearError(): void;
}

export function summarizeTheme(t: Theme): ThemeSummary {
  return {
    id: t.id,
    name: t.name,
    description: t.description,
    colors: baseThemeColors(t.colors),
    isBuiltIn: t.isBuiltIn === true,
  };
}

// The theme store as the settings view sees it: only the six colours that a
// user can give, and the operations it offers.
export function useThemeSettings(): ThemeSettings {
  const activeThemeId = useThemeStore((s) => s.activeThemeId);
  const allThemes = useThemeStore((s) => s.themes);
  const installed = useThemeStore((s) => s.customThemes);
  const loading = useThemeStore((s) => s.loading);
  const error = useThemeStore((s) => s.error);
  const store = useThemeStore.getState();

  const themes = useMemo(() => allThemes.map(summarizeTheme), [allThemes]);
  const customThemes = useMemo(() => installed.map(summarizeTheme), [installed]);

  return {
    activeThemeId,
    themes,
    customThemes,
    loading,
    error,
    onSelectTheme: store.setTheme,
    onInstallTheme: (theme) =>
      store.installTheme({
        id: theme.id,
        name: theme.name,
        description: theme.description,
        colors: baseThemeColors(theme.colors),
        isBuiltIn: false,
      }),
    onDeleteTheme: store.uninstallTheme,
    validateThemeImport: store.validateThemeImport,
    clearError: store.clearError,
  };
}
