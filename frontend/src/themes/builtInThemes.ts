// The 24 themes that ship with Korva, in the order the gallery lists them.

import { resolveThemeColors } from './applyThemeVariables';
import type { BaseThemeColors, FullThemeColors, Theme } from './types';

export interface BuiltInTheme extends Theme {
  colors: FullThemeColors;
  isBuiltIn: true;
}

const light: FullThemeColors = {
  surfacePrimary: '#FFFFFF',
  surfaceSecondary: '#F7F7F7',
  surfaceElevated: '#FFFFFF',
  surfaceHover: '#F0F0F0',
  surfaceActive: '#E8E8E8',
  textPrimary: '#0A0A0A',
  textSecondary: '#525252',
  textTertiary: '#8C8C8C',
  textInverse: '#FFFFFF',
  borderDefault: '#E0E0E0',
  borderStrong: '#0A0A0A',
  borderSubtle: '#EBEBEB',
  borderFocus: '#A3A3A3',
  accent: '#0A0A0A',
  accentHover: '#262626',
  accentInteractive: '#2563EB',
  accentSuccess: '#16A34A',
  accentWarning: '#CA8A04',
  accentError: '#DC2626',
  accentInfo: '#0EA5E9',
};

const dark: FullThemeColors = {
  surfacePrimary: '#0A0A0A',
  surfaceSecondary: '#141414',
  surfaceElevated: '#1A1A1A',
  surfaceHover: '#1F1F1F',
  surfaceActive: '#262626',
  textPrimary: '#FFFFFF',
  textSecondary: '#A3A3A3',
  textTertiary: '#737373',
  textInverse: '#0A0A0A',
  borderDefault: '#2A2A2A',
  borderStrong: '#FFFFFF',
  borderSubtle: '#1F1F1F',
  borderFocus: '#525252',
  accent: '#FFFFFF',
  accentHover: '#E5E5E5',
  accentInteractive: '#2563EB',
  accentSuccess: '#16A34A',
  accentWarning: '#CA8A04',
  accentError: '#DC2626',
  accentInfo: '#0EA5E9',
};

// [id, name, description, surfacePrimary, surfaceSecondary, textPrimary,
//  textSecondary, borderDefault, accent]
type Row = [string, string, string, string, string, string, string, string, string];

const rows: Row[] = [
  ['gruvbox', 'Gruvbox', 'Retro groove with warm, earthy tones', '#282828', '#3c3836', '#ebdbb2', '#a89984', '#504945', '#fe8019'],
  ['tokyo-night', 'Tokyo Night', 'Inspired by the lights of Tokyo at night', '#1a1b26', '#24283b', '#c0caf5', '#565f89', '#3b4261', '#7aa2f7'],
  ['catppuccin-mocha', 'Catppuccin Mocha', 'Soothing pastel dark theme with warm colors', '#1e1e2e', '#313244', '#cdd6f4', '#a6adc8', '#45475a', '#cba6f7'],
  ['catppuccin-latte', 'Catppuccin Latte', 'Soothing pastel light theme with warm colors', '#eff1f5', '#e6e9ef', '#4c4f69', '#6c6f85', '#ccd0da', '#8839ef'],
  ['dracula', 'Dracula', 'Dark theme with vivid purple and pink accents', '#282a36', '#21222c', '#f8f8f2', '#bfbfbf', '#44475a', '#bd93f9'],
  ['nord', 'Nord', 'Arctic, north-bluish color palette', '#2e3440', '#3b4252', '#eceff4', '#d8dee9', '#4c566a', '#88c0d0'],
  ['one-dark', 'One Dark', 'Atom editor iconic dark theme', '#282c34', '#21252b', '#abb2bf', '#828997', '#3a3f4b', '#61afef'],
  ['one-light', 'One Light', 'Atom editor iconic light theme', '#fafafa', '#f0f0f0', '#383a42', '#696c77', '#d0d0d0', '#4078f2'],
  ['solarized-dark', 'Solarized Dark', 'Precision colors designed for readability', '#002b36', '#073642', '#839496', '#657b83', '#094552', '#268bd2'],
  ['solarized-light', 'Solarized Light', 'Precision colors designed for readability', '#fdf6e3', '#eee8d5', '#657b83', '#839496', '#d9d2bd', '#268bd2'],
  ['monokai', 'Monokai', 'Classic vibrant dark theme with bold colors', '#272822', '#1e1f1c', '#f8f8f2', '#cfcfc2', '#49483e', '#f92672'],
  ['github-dark', 'GitHub Dark', 'GitHub official dark theme', '#0d1117', '#161b22', '#c9d1d9', '#8b949e', '#30363d', '#58a6ff'],
  ['github-light', 'GitHub Light', 'GitHub official light theme', '#ffffff', '#f6f8fa', '#24292f', '#57606a', '#d0d7de', '#0969da'],
  ['material-dark', 'Material Dark', 'Material Design inspired dark theme', '#212121', '#1a1a1a', '#eeffff', '#b0bec5', '#424242', '#80cbc4'],
  ['material-light', 'Material Light', 'Material Design inspired light theme', '#fafafa', '#f5f5f5', '#212121', '#727272', '#e0e0e0', '#00897b'],
  ['ayu-dark', 'Ayu Dark', 'Modern dark theme with subtle orange accents', '#0d1017', '#131721', '#bfbdb6', '#8a8a8a', '#2a2f3a', '#ffb454'],
  ['ayu-light', 'Ayu Light', 'Modern light theme with subtle orange accents', '#fcfcfc', '#f3f4f5', '#5c6166', '#8a9199', '#dfe0e2', '#fa8d3e'],
  ['rose-pine', 'Rose Pine', 'Soho vibes with muted rose and pine tones', '#191724', '#1f1d2e', '#e0def4', '#908caa', '#393552', '#c4a7e7'],
  ['rose-pine-dawn', 'Rose Pine Dawn', 'Light variant with muted rose and pine tones', '#faf4ed', '#fffaf3', '#575279', '#797593', '#dfdad9', '#907aa9'],
  ['everforest-dark', 'Everforest Dark', 'Comfortable green forest theme inspired by nature', '#2d353b', '#343f44', '#d3c6aa', '#9da9a0', '#4f5b58', '#a7c080'],
  ['everforest-light', 'Everforest Light', 'Light green forest theme inspired by nature', '#fdf6e3', '#f4f0d9', '#5c6a72', '#829181', '#d8d3ba', '#8da101'],
  ['kanagawa', 'Kanagawa', 'Japanese art inspired dark theme with wave motifs', '#1f1f28', '#16161d', '#dcd7ba', '#c8c093', '#54546d', '#7e9cd8'],
];

function fromRow([id, name, description, ...hex]: Row): BuiltInTheme {
  const [surfacePrimary, surfaceSecondary, textPrimary, textSecondary, borderDefault, accent] = hex;
  const base: BaseThemeColors = { surfacePrimary, surfaceSecondary, textPrimary, textSecondary, borderDefault, accent };
  // The other fourteen are exactly what applying the six would show.
  return { id, name, description, colors: resolveThemeColors(base), isBuiltIn: true };
}

export const builtInThemes: readonly BuiltInTheme[] = [
  { id: 'light', name: 'Light', description: 'Clean, bright interface for daytime use', colors: light, isBuiltIn: true },
  { id: 'dark', name: 'Dark', description: 'Default dark theme with sharp contrasts', colors: dark, isBuiltIn: true },
  ...rows.map(fromRow),
];

export const BUILT_IN_THEME_IDS: ReadonlySet<string> = new Set(builtInThemes.map((t) => t.id));

export function isBuiltInThemeId(id: string): boolean {
  return BUILT_IN_THEME_IDS.has(id);
}
