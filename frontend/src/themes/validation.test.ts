import { describe, expect, it } from 'vitest';
import { deriveThemeId, validateThemeData } from './validation';
import { oceanColors } from '@/themes/testFixtures';

const colors = oceanColors;
const base = { name: 'Ocean Blue', colors };

describe('validateThemeData', () => {
  it.each<[string, unknown, { field: string; message: string }[]]>([
    ['missing name', { colors }, [{ field: 'name', message: 'Theme name is required' }]],
    ['empty name', { name: '', colors }, [{ field: 'name', message: 'Theme name is required' }]],
    ['long name', { name: 'n'.repeat(51), colors }, [{ field: 'name', message: 'Theme name must be 50 characters or less' }]],
    ['long id', { ...base, id: 'a'.repeat(51) }, [{ field: 'id', message: 'Too big: expected string to have <=50 characters' }]],
    ['bad id characters', { ...base, id: 'Ocean_Blue' }, [{ field: 'id', message: 'Invalid string: must match pattern /^[a-z0-9-]*$/' }]],
    ['long description', { ...base, description: 'd'.repeat(201) }, [{ field: 'description', message: 'Description must be 200 characters or less' }]],
    ['long author', { ...base, author: 'a'.repeat(101) }, [{ field: 'author', message: 'Author must be 100 characters or less' }]],
    ['long version', { ...base, version: '1'.repeat(21) }, [{ field: 'version', message: 'Version must be 20 characters or less' }]],
    ['short hex', { ...base, colors: { ...colors, accent: '#FFF' } }, [{ field: 'colors.accent', message: 'Must be a valid hex color (e.g., #FFFFFF)' }]],
    ['hex without #', { ...base, colors: { ...colors, accent: 'FFFFFF' } }, [{ field: 'colors.accent', message: 'Must be a valid hex color (e.g., #FFFFFF)' }]],
    ['bad optional colour', { ...base, colors: { ...colors, accentInfo: 'blue' } }, [{ field: 'colors.accentInfo', message: 'Must be a valid hex color (e.g., #FFFFFF)' }]],
    ['missing required colour', { ...base, colors: { ...colors, textPrimary: undefined } }, [{ field: 'colors.textPrimary', message: 'Invalid input: expected string, received undefined' }]],
    ['no colours', { name: 'X' }, [{ field: 'colors', message: 'Invalid input: expected object, received undefined' }]],
    ['not an object', null, [{ field: '', message: 'Invalid input: expected object, received null' }]],
    ['name derives a built-in id', { name: 'Dark', colors }, [{ field: 'id', message: 'Theme ID "dark" conflicts with a built-in theme' }]],
    ['given built-in id', { ...base, id: 'tokyo-night' }, [{ field: 'id', message: 'Theme ID "tokyo-night" conflicts with a built-in theme' }]],
    ['name derives an empty id', { name: '!!!', colors }, [{ field: 'id', message: 'Theme ID is required' }]],
  ])('rejects %s', (_label, input, errors) => {
    const result = validateThemeData(input);
    expect(result.valid).toBe(false);
    expect(result.theme).toBeUndefined();
    expect(result.errors).toEqual(errors);
  });

  it('reports every problem at once', () => {
    const result = validateThemeData({ name: '', colors: { ...colors, accent: '#FFF', textPrimary: 'x' } });
    expect(result.errors.map((e) => e.field).sort()).toEqual(['colors.accent', 'colors.textPrimary', 'name']);
  });

  it.each(['#ffffff', '#FFFFFF', '#aB09fE'])('accepts the colour %s', (accent) => {
    expect(validateThemeData({ ...base, colors: { ...colors, accent } }).valid).toBe(true);
  });

  it('derives the id from the name and builds an installed theme', () => {
    const result = validateThemeData({
      name: 'My Theme!',
      description: 'Mine',
      author: 'Me',
      colors: { ...colors, surfaceHover: '#000000', unknown: '#zzzzzz' },
      extra: true,
    });
    expect(result.valid).toBe(true);
    expect(result.theme).toEqual({
      id: 'my-theme',
      name: 'My Theme!',
      description: 'Mine',
      author: 'Me',
      colors: { ...colors, surfaceHover: '#000000' },
      isBuiltIn: false,
    });
  });

  it('keeps a given id', () => {
    expect(validateThemeData({ ...base, id: 'sea-2' }).theme?.id).toBe('sea-2');
  });
});

describe('deriveThemeId', () => {
  it.each([
    ['Ocean Blue', 'ocean-blue'],
    ['My Theme!', 'my-theme'],
    ['  Two   Spaces\tand tab ', '-two-spaces-and-tab-'],
    ['Ünïcode Näme', 'ncode-nme'],
    ['x'.repeat(60), 'x'.repeat(50)],
  ])('%s → %s', (name, id) => {
    expect(deriveThemeId(name)).toBe(id);
  });
});
