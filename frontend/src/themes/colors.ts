// Colour arithmetic on "#rrggbb" texts, for the colours a theme leaves out.

import type { ThemeColors } from './types';

type Rgb = [number, number, number];

const HEX6 = /^#?([0-9a-fA-F]{6})$/;

export function parseHex(color: string): Rgb | null {
  const m = HEX6.exec(color ?? '');
  if (!m) return null;
  const n = parseInt(m[1], 16);
  return [(n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff];
}

function channel(v: number): number {
  return Math.min(255, Math.max(0, Math.round(v)));
}

function toHex(rgb: Rgb): string {
  return '#' + rgb.map((v) => channel(v).toString(16).padStart(2, '0')).join('');
}

// Moves each channel the fraction t of the way to white.
export function lighten(color: string, t: number): string {
  const rgb = parseHex(color);
  if (!rgb) return color;
  return toHex(rgb.map((v) => v + (255 - v) * t) as Rgb);
}

// a blended towards b by the fraction t.
export function mix(a: string, b: string, t: number): string {
  const x = parseHex(a);
  const y = parseHex(b);
  if (!x || !y) return a;
  return toHex(x.map((v, i) => v * (1 - t) + y[i] * t) as Rgb);
}

export function alpha(color: string, a: number): string {
  const [r, g, b] = parseHex(color) ?? [0, 0, 0];
  return `rgba(${r}, ${g}, ${b}, ${a})`;
}

export function isDarkTheme(colors: Pick<ThemeColors, 'surfacePrimary'>): boolean {
  const [r, g, b] = parseHex(colors.surfacePrimary) ?? [0, 0, 0];
  return (0.299 * r + 0.587 * g + 0.114 * b) / 255 < 0.5;
}
