import { beforeEach, describe, expect, it, vi } from 'vitest';

// The settings table behind the store: a map, and calls that can be made to fail.
const table = new Map<string, string>();
const failing = { get: new Set<string>(), set: new Set<string>() };
const get = vi.fn(async (key: string) => {
  if (failing.get.has(key)) throw 'Database error: disk I/O error';
  return table.get(key) ?? null;
});
const set = vi.fn(async (key: string, value: string) => {
  if (failing.set.has(key)) throw new Error('Database error: database is locked');
  table.set(key, value);
  return null;
});
vi.mock('@/api/commandClient', () => ({ commandClient: { settings: { get: (k: string) => get(k), set: (k: string, v: string) => set(k, v) } } }));

import { useThemeStore } from './themeStore';
import { builtInThemes } from './builtInThemes';
import type { Theme } from './types';
import { oceanColors } from '@/themes/testFixtures';

const colors = oceanColors;
const theme = (id: string, name = id): Theme => ({ id, name, colors, isBuiltIn: false });

const state = () => useThemeStore.getState();
const rootTheme = () => document.documentElement.getAttribute('data-theme');
const customIds = () => state().customThemes.map((t) => t.id);
const storedIds = () => (JSON.parse(table.get('theme.custom') ?? '[]') as Theme[]).map((t) => t.id);

async function ready(stored: Record<string, string> = {}) {
  for (const [k, v] of Object.entries(stored)) table.set(k, v);
  await state().initialize();
}

beforeEach(() => {
  table.clear();
  failing.get.clear();
  failing.set.clear();
  get.mockClear();
  set.mockClear();
  useThemeStore.setState(useThemeStore.getInitialState(), true);
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.removeAttribute('style');
});

describe('initialize', () => {
  it('starts with dark and only the built-in themes when nothing is stored', async () => {
    await ready();
    expect(state()).toMatchObject({ activeThemeId: 'dark', initialized: true, loading: false, error: null });
    expect(state().themes).toHaveLength(24);
    expect(rootTheme()).toBe('dark');
    expect(document.documentElement.style.getPropertyValue('--surface-primary')).toBe('#0A0A0A');
  });

  it('applies the stored theme and keeps the valid stored themes only', async () => {
    await ready({
      'theme.active': 'ocean',
      'theme.custom': JSON.stringify([
        theme('ocean', 'Ocean'),
        { id: 'broken', name: 'Broken', colors: { ...colors, accent: '#FFF' } },
        { ...theme('dark'), name: 'Dark copy' },
        'not a theme',
        { ...theme('forest', 'Forest'), isBuiltIn: true },
      ]),
    });
    expect(customIds()).toEqual(['ocean', 'forest']);
    expect(state().customThemes.every((t) => t.isBuiltIn === false)).toBe(true);
    expect(state().themes.map((t) => t.id).slice(24)).toEqual(['ocean', 'forest']);
    expect(state().activeThemeId).toBe('ocean');
    expect(rootTheme()).toBe('ocean');
  });

  it('warns about a stored list that is not JSON and keeps no installed themes', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    await ready({ 'theme.custom': '[{"id": ', 'theme.active': 'nord' });
    expect(warn).toHaveBeenCalledWith('Failed to parse custom themes:', expect.anything());
    expect(customIds()).toEqual([]);
    expect(state().activeThemeId).toBe('nord');
  });

  it.each([
    ['an unknown id', 'vanished'],
    ['an id whose theme was dropped as invalid', 'broken'],
  ])('falls back to dark for %s without rewriting it', async (_label, active) => {
    await ready({ 'theme.active': active, 'theme.custom': JSON.stringify([{ id: 'broken', name: 'B', colors: {} }]) });
    expect(state().activeThemeId).toBe('dark');
    expect(rootTheme()).toBe('dark');
    expect(table.get('theme.active')).toBe(active);
    expect(set).not.toHaveBeenCalled();
  });

  it('shows dark and keeps the message when a key cannot be read', async () => {
    failing.get.add('theme.custom');
    await ready({ 'theme.active': 'nord' });
    expect(state()).toMatchObject({
      activeThemeId: 'dark',
      initialized: true,
      loading: false,
      error: 'Database error: disk I/O error',
    });
    expect(rootTheme()).toBe('dark');
  });

  it('reads once per page', async () => {
    await Promise.all([state().initialize(), state().initialize()]);
    await state().initialize();
    expect(get).toHaveBeenCalledTimes(2);
  });
});

describe('setTheme', () => {
  it('applies and stores a known theme', async () => {
    await ready();
    await state().setTheme('gruvbox');
    expect(state().activeThemeId).toBe('gruvbox');
    expect(rootTheme()).toBe('gruvbox');
    expect(table.get('theme.active')).toBe('gruvbox');
  });

  it('refuses an unknown id and changes nothing', async () => {
    await ready();
    await state().setTheme('nope');
    expect(state().error).toBe('Theme "nope" not found');
    expect(state().activeThemeId).toBe('dark');
    expect(set).not.toHaveBeenCalled();
  });

  it('applies at once and puts the previous theme back when storing fails', async () => {
    await ready({ 'theme.active': 'nord' });
    failing.set.add('theme.active');
    const pending = state().setTheme('light');
    expect(state().activeThemeId).toBe('light');
    expect(rootTheme()).toBe('light');
    await pending;
    expect(state().activeThemeId).toBe('nord');
    expect(rootTheme()).toBe('nord');
    expect(state().error).toBe('Database error: database is locked');
  });
});

describe('installTheme', () => {
  it('adds and stores a theme without activating it', async () => {
    await ready();
    await state().installTheme(theme('ocean', 'Ocean'));
    expect(customIds()).toEqual(['ocean']);
    expect(state().getTheme('ocean')?.isBuiltIn).toBe(false);
    expect(storedIds()).toEqual(['ocean']);
    expect(state().activeThemeId).toBe('dark');
    expect(state().error).toBeNull();
  });

  it.each<[string, Theme, string]>([
    ['an invalid theme', { ...theme('bad'), name: '', colors: { ...colors, accent: 'blue' } }, 'Theme name is required, Must be a valid hex color (e.g., #FFFFFF)'],
    ['an installed id', theme('ocean', 'Ocean again'), 'A theme with ID "ocean" is already installed'],
    ['a built-in id', theme('dracula', 'Mine'), 'Theme ID "dracula" conflicts with a built-in theme'],
  ])('refuses %s', async (_label, input, message) => {
    await ready({ 'theme.custom': JSON.stringify([theme('ocean', 'Ocean')]) });
    set.mockClear();
    await state().installTheme(input);
    expect(state().error).toBe(message);
    expect(customIds()).toEqual(['ocean']);
    expect(set).not.toHaveBeenCalled();
  });

  it('removes the theme again when storing fails', async () => {
    await ready({ 'theme.custom': JSON.stringify([theme('ocean', 'Ocean')]) });
    failing.set.add('theme.custom');
    await state().installTheme(theme('forest', 'Forest'));
    expect(customIds()).toEqual(['ocean']);
    expect(state().themes).toHaveLength(25);
    expect(state().error).toBe('Database error: database is locked');
    expect(storedIds()).toEqual(['ocean']);
  });

  // The start-up read failed, so the page knows none of the stored themes;
  // writing its list of one would have lost them.
  it('keeps the stored themes after a failed start-up read', async () => {
    failing.get.add('theme.custom');
    await ready({ 'theme.custom': JSON.stringify([theme('ocean', 'Ocean'), { id: 'junk' }, theme('forest', 'Forest')]) });
    expect(customIds()).toEqual([]);
    failing.get.clear();

    await state().installTheme(theme('sunset', 'Sunset'));
    expect(storedIds()).toEqual(['ocean', 'forest', 'sunset']);
    expect(customIds()).toEqual(['ocean', 'forest', 'sunset']);
    expect(state().error).toBeNull();
  });

  it('refuses to write when the stored list cannot be read again', async () => {
    failing.get.add('theme.custom');
    await ready({ 'theme.custom': JSON.stringify([theme('ocean', 'Ocean')]) });
    await state().installTheme(theme('sunset', 'Sunset'));
    expect(set).not.toHaveBeenCalled();
    expect(table.get('theme.custom')).toBe(JSON.stringify([theme('ocean', 'Ocean')]));
    expect(customIds()).toEqual([]);
    expect(state().error).toBe('Database error: disk I/O error');
  });

  it('reports a theme that is already stored though the page did not know it', async () => {
    failing.get.add('theme.custom');
    await ready({ 'theme.custom': JSON.stringify([theme('ocean', 'Ocean')]) });
    failing.get.clear();
    await state().installTheme(theme('ocean', 'Other ocean'));
    expect(state().error).toBe('A theme with ID "ocean" is already installed');
    expect(state().getTheme('ocean')?.name).toBe('Ocean');
    expect(set).not.toHaveBeenCalled();
  });
});

describe('uninstallTheme', () => {
  const two = JSON.stringify([theme('ocean', 'Ocean'), theme('forest', 'Forest')]);

  it.each([
    ['a built-in theme', 'nord', 'Cannot uninstall built-in themes'],
    ['a theme that is not installed', 'sunset', 'Theme "sunset" not found'],
  ])('refuses %s', async (_label, id, message) => {
    await ready({ 'theme.custom': two });
    await state().uninstallTheme(id);
    expect(state().error).toBe(message);
    expect(customIds()).toEqual(['ocean', 'forest']);
    expect(set).not.toHaveBeenCalled();
  });

  it('removes an inactive theme and keeps the active one', async () => {
    await ready({ 'theme.custom': two, 'theme.active': 'forest' });
    await state().uninstallTheme('ocean');
    expect(storedIds()).toEqual(['forest']);
    expect(state().activeThemeId).toBe('forest');
    expect(set).toHaveBeenCalledTimes(1);
  });

  it('makes dark active and stores it after removing the active theme', async () => {
    await ready({ 'theme.custom': two, 'theme.active': 'ocean' });
    await state().uninstallTheme('ocean');
    expect(customIds()).toEqual(['forest']);
    expect(state().activeThemeId).toBe('dark');
    expect(rootTheme()).toBe('dark');
    expect(table.get('theme.active')).toBe('dark');
    expect(storedIds()).toEqual(['forest']);
  });

  it('puts the active theme back when storing fails', async () => {
    await ready({ 'theme.custom': two, 'theme.active': 'ocean' });
    failing.set.add('theme.custom');
    await state().uninstallTheme('ocean');
    expect(customIds().sort()).toEqual(['forest', 'ocean']);
    expect(state().activeThemeId).toBe('ocean');
    expect(rootTheme()).toBe('ocean');
    expect(state().error).toBe('Database error: database is locked');
    expect(table.get('theme.active')).toBe('ocean');
  });
});

describe('lookups', () => {
  it('finds built-in and installed themes and clears errors', async () => {
    await ready({ 'theme.custom': JSON.stringify([theme('ocean', 'Ocean')]) });
    expect(state().getTheme('kanagawa')).toBe(builtInThemes[23]);
    expect(state().getTheme('ocean')?.name).toBe('Ocean');
    expect(state().getTheme('none')).toBeUndefined();
    await state().setTheme('none');
    state().clearError();
    expect(state().error).toBeNull();
  });
});
