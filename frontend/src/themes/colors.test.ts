import { describe, expect, it } from 'vitest';
import { alpha, isDarkTheme, lighten, mix } from './colors';
import { applyThemeVariables, resolveThemeColors, themeVariables } from './applyThemeVariables';
import { builtInThemes } from './builtInThemes';
import { REQUIRED_COLOR_KEYS, OPTIONAL_COLOR_KEYS } from './types';

describe('colour helpers', () => {
  it.each([
    ['lighten black by 0.05', () => lighten('#000000', 0.05), '#0d0d0d'],
    ['lighten without #', () => lighten('000000', 0.5), '#808080'],
    ['lighten writes lower case', () => lighten('#FFFFFF', 0.1), '#ffffff'],
    ['lighten of an unparsable colour', () => lighten('#FFF', 0.5), '#FFF'],
    ['lighten of a non-colour', () => lighten('red', 0.5), 'red'],
    ['mix halfway', () => mix('#000000', '#ffffff', 0.5), '#808080'],
    ['mix t = 0.3', () => mix('#a3a3a3', '#0a0a0a', 0.3), '#757575'],
    ['mix with a bad first colour', () => mix('nope', '#ffffff', 0.5), 'nope'],
    ['mix with a bad second colour', () => mix('#123456', '#12', 0.5), '#123456'],
    ['alpha of white', () => alpha('#FFFFFF', 0.08), 'rgba(255, 255, 255, 0.08)'],
    ['alpha of a mixed colour', () => alpha('#16A34A', 0.15), 'rgba(22, 163, 74, 0.15)'],
    ['alpha of an unparsable colour', () => alpha('#GGGGGG', 0.15), 'rgba(0, 0, 0, 0.15)'],
  ])('%s', (_label, run, expected) => {
    expect(run()).toBe(expected);
  });

  it('clamps at white', () => {
    expect(lighten('#fefefe', 2)).toBe('#ffffff');
  });
});

const kinds: Record<string, 'dark' | 'light'> = {
  light: 'light', dark: 'dark', gruvbox: 'dark', 'tokyo-night': 'dark', 'catppuccin-mocha': 'dark',
  'catppuccin-latte': 'light', dracula: 'dark', nord: 'dark', 'one-dark': 'dark', 'one-light': 'light',
  'solarized-dark': 'dark', 'solarized-light': 'light', monokai: 'dark', 'github-dark': 'dark',
  'github-light': 'light', 'material-dark': 'dark', 'material-light': 'light', 'ayu-dark': 'dark',
  'ayu-light': 'light', 'rose-pine': 'dark', 'rose-pine-dawn': 'light', 'everforest-dark': 'dark',
  'everforest-light': 'light', kanagawa: 'dark',
};

describe('built-in themes', () => {
  it('are the 24 of the table, in its order', () => {
    expect(builtInThemes.map((t) => t.id)).toEqual(Object.keys(kinds));
    expect(new Set(builtInThemes.map((t) => t.name)).size).toBe(24);
  });

  it.each(builtInThemes.map((t) => [t.id, t] as const))('%s has the kind of the table', (id, theme) => {
    expect(isDarkTheme(theme.colors) ? 'dark' : 'light').toBe(kinds[id]);
  });

  it.each(builtInThemes.map((t) => [t.id, t] as const))('%s defines all twenty colours as hex', (_id, theme) => {
    for (const key of [...REQUIRED_COLOR_KEYS, ...OPTIONAL_COLOR_KEYS]) {
      expect(theme.colors[key], key).toMatch(/^#[0-9a-fA-F]{6}$/);
    }
    expect(theme.isBuiltIn).toBe(true);
  });

  it('derives the optional colours of the other themes as applying the six would', () => {
    const gruvbox = builtInThemes.find((t) => t.id === 'gruvbox')!;
    expect(gruvbox.colors).toMatchObject({
      surfaceElevated: lighten('#3c3836', 0.05),
      surfaceHover: lighten('#3c3836', 0.03),
      surfaceActive: lighten('#3c3836', 0.08),
      textTertiary: mix('#a89984', '#282828', 0.3),
      textInverse: '#282828',
      borderStrong: '#ebdbb2',
      borderSubtle: mix('#504945', '#282828', 0.5),
      borderFocus: '#fe8019',
      accentHover: lighten('#fe8019', 0.1),
      accentInteractive: '#2563EB',
      accentInfo: '#0EA5E9',
    });
  });

  it('keeps the table values of dark and light rather than derived ones', () => {
    const dark = builtInThemes.find((t) => t.id === 'dark')!;
    expect(dark.colors.accentHover).toBe('#E5E5E5');
    expect(dark.colors.textTertiary).toBe('#737373');
    const light = builtInThemes.find((t) => t.id === 'light')!;
    expect(light.colors.borderFocus).toBe('#A3A3A3');
  });
});

describe('applyThemeVariables', () => {
  const six = {
    surfacePrimary: '#101010',
    surfaceSecondary: '#000000',
    textPrimary: '#FFFFFF',
    textSecondary: '#A3A3A3',
    borderDefault: '#2A2A2A',
    accent: '#FFFFFF',
  };

  it('fills in what a theme of six colours leaves out', () => {
    const root = document.createElement('div');
    applyThemeVariables({ id: 'mine', name: 'Mine', colors: six }, root);
    const v = (name: string) => root.style.getPropertyValue(name);
    expect(v('--surface-elevated')).toBe('#0d0d0d');
    expect(v('--accent-muted')).toBe('rgba(255, 255, 255, 0.08)');
    expect(v('--text-inverse')).toBe('#101010');
    expect(v('--accent-interactive')).toBe('#2563EB');
    expect(v('--status-error-bg')).toBe('rgba(220, 38, 38, 0.15)');
    expect(v('--accent')).toBe('var(--accent-primary)');
    expect(v('--bg-tertiary')).toBe('var(--surface-active)');
    expect(root.getAttribute('data-theme')).toBe('mine');
  });

  it('uses the colours a theme gives over derived ones', () => {
    const c = resolveThemeColors({ ...six, surfaceElevated: '#123456', accentError: '#ABCDEF' });
    expect(c.surfaceElevated).toBe('#123456');
    const vars = new Map(themeVariables({ id: 'x', name: 'X', colors: { ...six, accentError: '#ABCDEF' } }));
    expect(vars.get('--accent-error')).toBe('#ABCDEF');
    expect(vars.get('--status-error-bg')).toBe('rgba(171, 205, 239, 0.15)');
  });

  it('shows a built-in theme exactly as its twenty colours say', () => {
    for (const theme of builtInThemes) {
      const vars = new Map(themeVariables(theme));
      expect(vars.get('--surface-elevated')).toBe(theme.colors.surfaceElevated);
      expect(vars.get('--accent-hover')).toBe(theme.colors.accentHover);
      expect(vars.get('--border-subtle')).toBe(theme.colors.borderSubtle);
    }
  });
});
