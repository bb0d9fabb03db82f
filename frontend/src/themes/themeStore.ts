// The active theme and the installed themes, kept in two settings rows.

import { create } from 'zustand';
import { commandClient } from '@/api/commandClient';
import { errorText } from '@/lib/utils';
import { applyThemeVariables } from './applyThemeVariables';
import { builtInThemes, isBuiltInThemeId } from './builtInThemes';
import { DEFAULT_THEME_ID, THEME_SETTING_KEYS } from './constants';
import type { Theme, ThemeValidationResult } from './types';
import { validateThemeData } from './validation';

export interface ThemeState {
  activeThemeId: string;
  themes: Theme[];
  customThemes: Theme[];
  initialized: boolean;
  loading: boolean;
  error: string | null;

  initialize(): Promise<void>;
  setTheme(id: string): Promise<void>;
  installTheme(theme: Theme): Promise<void>;
  uninstallTheme(id: string): Promise<void>;
  validateThemeImport(data: unknown): ThemeValidationResult;
  applyTheme(theme: Theme): void;
  getTheme(id: string): Theme | undefined;
  clearError(): void;
}

const darkTheme = (): Theme => builtInThemes.find((t) => t.id === DEFAULT_THEME_ID)!;

const withBuiltIns = (custom: Theme[]): Theme[] => [...builtInThemes, ...custom];

const notFound = (id: string) => `Theme "${id}" not found`;
const alreadyInstalled = (id: string) => `A theme with ID "${id}" is already installed`;

async function readSetting(key: string): Promise<string | null> {
  const value = await commandClient.settings.get(key);
  return typeof value === 'string' ? value : null;
}

// The valid entries of a stored "theme.custom" text; anything unreadable is
// dropped with a warning rather than blocking the interface.
export function parseStoredThemes(text: string | null): Theme[] {
  if (text === null) return [];
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch (e) {
    console.warn('Failed to parse custom themes:', e);
    return [];
  }
  if (!Array.isArray(data)) return [];
  const kept: Theme[] = [];
  for (const entry of data) {
    const result = validateThemeData(entry);
    if (result.valid && result.theme) kept.push({ ...result.theme, isBuiltIn: false });
  }
  return kept;
}

export const useThemeStore = create<ThemeState>()((set, get) => ({
  activeThemeId: DEFAULT_THEME_ID,
  themes: withBuiltIns([]),
  customThemes: [],
  initialized: false,
  loading: false,
  error: null,

  async initialize() {
    // A second caller while the first still reads must not read again.
    if (get().initialized || get().loading) return;
    set({ loading: true, error: null });
    try {
      const [active, custom] = await Promise.all([
        readSetting(THEME_SETTING_KEYS.ACTIVE_THEME),
        readSetting(THEME_SETTING_KEYS.CUSTOM_THEMES),
      ]);
      const customThemes = parseStoredThemes(custom);
      const themes = withBuiltIns(customThemes);
      const wanted = active ?? DEFAULT_THEME_ID;
      const activeThemeId = themes.some((t) => t.id === wanted) ? wanted : DEFAULT_THEME_ID;
      set({ customThemes, themes, activeThemeId, initialized: true, loading: false });
      applyThemeVariables(themes.find((t) => t.id === activeThemeId)!);
    } catch (e) {
      set({ error: errorText(e), loading: false, initialized: true, activeThemeId: DEFAULT_THEME_ID });
      applyThemeVariables(darkTheme());
    }
  },

  async setTheme(id) {
    const theme = get().getTheme(id);
    if (!theme) {
      set({ error: notFound(id) });
      return;
    }
    const previousId = get().activeThemeId;
    set({ activeThemeId: id, error: null });
    applyThemeVariables(theme);
    try {
      await commandClient.settings.set(THEME_SETTING_KEYS.ACTIVE_THEME, id);
    } catch (e) {
      set({ activeThemeId: previousId, error: errorText(e) });
      const previous = get().getTheme(previousId);
      if (previous) applyThemeVariables(previous);
    }
  },

  async installTheme(theme) {
    const result = validateThemeData(theme);
    if (!result.valid || !result.theme) {
      set({ error: result.errors.map((e) => e.message).join(', ') });
      return;
    }
    const validated: Theme = { ...result.theme, isBuiltIn: false };
    const id = validated.id;
    if (get().customThemes.some((t) => t.id === id)) {
      set({ error: alreadyInstalled(id) });
      return;
    }
    if (isBuiltInThemeId(id)) {
      set({ error: `Theme ID "${id}" conflicts with a built-in theme` });
      return;
    }

    const added = [...get().customThemes, validated];
    set({ customThemes: added, themes: withBuiltIns(added), error: null });

    const removeAgain = (error: string) => {
      const rest = get().customThemes.filter((t) => t.id !== id);
      set({ customThemes: rest, themes: withBuiltIns(rest), error });
    };

    // What is stored may hold themes this page never saw (its start-up read
    // may have failed): read it again so writing the list loses none of them.
    let stored: Theme[];
    try {
      stored = parseStoredThemes(await readSetting(THEME_SETTING_KEYS.CUSTOM_THEMES));
    } catch (e) {
      removeAgain(errorText(e));
      return;
    }
    // Stored entries first, in their order, then what only this page holds.
    const storedIds = new Set(stored.map((t) => t.id));
    const merged = [...stored, ...get().customThemes.filter((t) => !storedIds.has(t.id))];
    set({ customThemes: merged, themes: withBuiltIns(merged) });
    if (storedIds.has(id)) {
      // Stored already, though this page did not know it: the stored one stays.
      set({ error: alreadyInstalled(id) });
      return;
    }

    try {
      await commandClient.settings.set(THEME_SETTING_KEYS.CUSTOM_THEMES, JSON.stringify(merged));
    } catch (e) {
      removeAgain(errorText(e));
    }
  },

  async uninstallTheme(id) {
    if (isBuiltInThemeId(id)) {
      set({ error: 'Cannot uninstall built-in themes' });
      return;
    }
    const theme = get().customThemes.find((t) => t.id === id);
    if (!theme) {
      set({ error: notFound(id) });
      return;
    }
    const wasActive = get().activeThemeId === id;
    const rest = get().customThemes.filter((t) => t.id !== id);
    set({ customThemes: rest, themes: withBuiltIns(rest), error: null });
    if (wasActive) {
      set({ activeThemeId: DEFAULT_THEME_ID });
      applyThemeVariables(darkTheme());
    }
    try {
      await commandClient.settings.set(THEME_SETTING_KEYS.CUSTOM_THEMES, JSON.stringify(rest));
      if (wasActive) await commandClient.settings.set(THEME_SETTING_KEYS.ACTIVE_THEME, DEFAULT_THEME_ID);
    } catch (e) {
      const back = [...get().customThemes.filter((t) => t.id !== id), theme];
      set({ customThemes: back, themes: withBuiltIns(back), error: errorText(e) });
      if (wasActive) {
        set({ activeThemeId: id });
        applyThemeVariables(theme);
      }
    }
  },

  validateThemeImport(data) {
    return validateThemeData(data);
  },

  applyTheme(theme) {
    applyThemeVariables(theme);
  },

  getTheme(id) {
    return get().themes.find((t) => t.id === id);
  },

  clearError() {
    set({ error: null });
  },
}));
