// The six required colours of an installable theme, shared by the tests of
// the theme store, the validation and the import.
export const oceanColors = {
  surfacePrimary: '#0b1a2b',
  surfaceSecondary: '#12263d',
  textPrimary: '#e6f1ff',
  textSecondary: '#8aa4c2',
  borderDefault: '#1f3a5a',
  accent: '#3da9fc',
};
