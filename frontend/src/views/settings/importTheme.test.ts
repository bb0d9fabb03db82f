import { describe, expect, it } from 'vitest';
import { validateThemeData } from '@/themes';
import { readThemeFile } from './importTheme';
import { oceanColors } from '@/themes/testFixtures';

const colors = oceanColors;
const file = (name: string, content: unknown) => ({
  name,
  text: async () => (typeof content === 'string' ? content : JSON.stringify(content)),
});
const read = (name: string, content: unknown, installed: string[] = []) =>
  readThemeFile(file(name, content), validateThemeData, new Set(installed));

describe('reading a theme file', () => {
  it.each<[string, string, unknown, string[], { message: string; field?: string }]>([
    ['a file that is not JSON by name', 'ocean.txt', { name: 'Ocean', colors }, [], { message: 'Only JSON files are supported' }],
    ['broken JSON', 'ocean.json', '{"name": "Ocean",', [], { message: 'Invalid JSON syntax in theme file' }],
    ['a bad colour', 'ocean.json', { name: 'Ocean', colors: { ...colors, accent: '#FFF' } }, [], { message: 'Must be a valid hex color (e.g., #FFFFFF)', field: 'colors.accent' }],
    ['a top-level list', 'ocean.json', [], [], { message: 'Invalid input: expected object, received array' }],
    ['a name giving a built-in id', 'dark.json', { name: 'Dark', colors }, [], { message: 'Theme ID "dark" conflicts with a built-in theme', field: 'id' }],
    ['an installed id', 'ocean.json', { name: 'Ocean Blue', colors }, ['ocean-blue'], { message: 'A theme with ID "ocean-blue" is already installed', field: 'id' }],
  ])('refuses %s', async (_label, name, content, installed, error) => {
    expect(await read(name, content, installed)).toEqual({ ok: false, error });
  });

  it('keeps id, name, description and the six required colours only', async () => {
    const outcome = await read('Ocean.JSON', {
      name: 'Ocean Blue',
      description: 'Deep water',
      author: 'Sea',
      version: '2.0',
      colors: { ...colors, surfaceHover: '#000000', accentError: '#ff0000' },
    });
    expect(outcome).toEqual({
      ok: true,
      theme: { id: 'ocean-blue', name: 'Ocean Blue', description: 'Deep water', colors },
    });
  });
});
