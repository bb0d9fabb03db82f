// Writes a theme onto the document root, where every view reads its colours.

import { alpha, lighten, mix } from './colors';
import type { FullThemeColors, Theme, ThemeColors } from './types';

// The twenty colours of a theme, each optional one filled in from the six
// required ones the way the interface shows it.
export function resolveThemeColors(c: ThemeColors): FullThemeColors {
  return {
    surfacePrimary: c.surfacePrimary,
    surfaceSecondary: c.surfaceSecondary,
    surfaceElevated: c.surfaceElevated ?? lighten(c.surfaceSecondary, 0.05),
    surfaceHover: c.surfaceHover ?? lighten(c.surfaceSecondary, 0.03),
    surfaceActive: c.surfaceActive ?? lighten(c.surfaceSecondary, 0.08),
    textPrimary: c.textPrimary,
    textSecondary: c.textSecondary,
    textTertiary: c.textTertiary ?? mix(c.textSecondary, c.surfacePrimary, 0.3),
    textInverse: c.textInverse ?? c.surfacePrimary,
    borderDefault: c.borderDefault,
    borderStrong: c.borderStrong ?? c.textPrimary,
    borderSubtle: c.borderSubtle ?? mix(c.borderDefault, c.surfacePrimary, 0.5),
    borderFocus: c.borderFocus ?? c.accent,
    accent: c.accent,
    accentHover: c.accentHover ?? lighten(c.accent, 0.1),
    accentInteractive: c.accentInteractive ?? '#2563EB',
    accentSuccess: c.accentSuccess ?? '#16A34A',
    accentWarning: c.accentWarning ?? '#CA8A04',
    accentError: c.accentError ?? '#DC2626',
    accentInfo: c.accentInfo ?? '#0EA5E9',
  };
}

// Every property a theme sets, in the order they are written.
export function themeVariables(theme: Theme): [string, string][] {
  const c = resolveThemeColors(theme.colors);
  return [
    ['--surface-primary', c.surfacePrimary],
    ['--surface-secondary', c.surfaceSecondary],
    ['--surface-elevated', c.surfaceElevated],
    ['--surface-hover', c.surfaceHover],
    ['--surface-active', c.surfaceActive],
    ['--text-primary', c.textPrimary],
    ['--text-secondary', c.textSecondary],
    ['--text-tertiary', c.textTertiary],
    ['--text-inverse', c.textInverse],
    ['--border-default', c.borderDefault],
    ['--border-strong', c.borderStrong],
    ['--border-subtle', c.borderSubtle],
    ['--border-focus', c.borderFocus],
    ['--accent-primary', c.accent],
    ['--accent-hover', c.accentHover],
    ['--accent-interactive', c.accentInteractive],
    ['--accent-muted', alpha(c.accent, 0.08)],
    ['--accent-success', c.accentSuccess],
    ['--accent-warning', c.accentWarning],
    ['--accent-error', c.accentError],
    ['--accent-info', c.accentInfo],
    ['--status-success-bg', alpha(c.accentSuccess, 0.15)],
    ['--status-warning-bg', alpha(c.accentWarning, 0.15)],
    ['--status-error-bg', alpha(c.accentError, 0.15)],
    ['--status-info-bg', alpha(c.accentInfo, 0.15)],
    ['--bg-base', 'var(--surface-primary)'],
    ['--bg-surface', 'var(--surface-secondary)'],
    ['--bg-elevated', 'var(--surface-elevated)'],
    ['--bg-hover', 'var(--surface-hover)'],
    ['--bg-active', 'var(--surface-active)'],
    ['--bg-tertiary', 'var(--surface-active)'],
    ['--accent', 'var(--accent-primary)'],
    ['--status-success', 'var(--accent-success)'],
    ['--status-warning', 'var(--accent-warning)'],
    ['--status-error', 'var(--accent-error)'],
    ['--status-info', 'var(--accent-info)'],
  ];
}

export function applyThemeVariables(theme: Theme, root: HTMLElement = document.documentElement): void {
  for (const [name, value] of themeVariables(theme)) root.style.setProperty(name, value);
  root.setAttribute('data-theme', theme.id);
}
