import { afterEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';

afterEach(cleanup);
import { useState } from 'react';
import { builtInThemes, summarizeTheme, type ThemeSummary } from '@/themes';
import { ThemeGalleryDialog } from './ThemeGalleryDialog';
import { oceanColors } from '@/themes/testFixtures';

const ocean: ThemeSummary = {
  id: 'ocean-blue',
  name: 'Ocean Blue',
  description: 'Deep water',
  colors: oceanColors,
  isBuiltIn: false,
};
const themes = [...builtInThemes.map(summarizeTheme), ocean];

function Harness({ onApply = vi.fn(), active = 'dark' }: { onApply?: (id: string) => void; active?: string }) {
  const [open, setOpen] = useState(true);
  return (
    <>
      <button onClick={() => setOpen(true)}>reopen</button>
      <ThemeGalleryDialog
        open={open}
        onOpenChange={setOpen}
        themes={themes}
        activeThemeId={active}
        onApplyTheme={onApply}
        onInstallCustomTheme={() => setOpen(false)}
      />
    </>
  );
}

const primary = () => screen.getByRole('button', { name: /^(Apply Theme|Done)$/ });
const cards = () =>
  within(screen.getByTestId('theme-grid'))
    .getAllByRole('button')
    .map((b) => b.getAttribute('aria-label'));

describe('ThemeGalleryDialog', () => {
  it('enables "Apply Theme" only while a theme other than the active one is previewed', () => {
    const onApply = vi.fn();
    render(<Harness onApply={onApply} />);
    expect(primary()).toHaveProperty('disabled', true);
    expect(primary().textContent).toBe('Done');

    fireEvent.click(screen.getByRole('button', { name: 'Dark theme, currently active' }));
    expect(primary()).toHaveProperty('disabled', true);

    fireEvent.click(screen.getByRole('button', { name: 'Nord theme' }));
    expect(primary().textContent).toBe('Apply Theme');
    expect(primary()).toHaveProperty('disabled', false);
    // Previewing changes nothing outside the dialog.
    expect(onApply).not.toHaveBeenCalled();

    fireEvent.click(primary());
    expect(onApply).toHaveBeenCalledWith('nord');
    expect(screen.queryByTestId('theme-gallery')).toBeNull();
  });

  it('shows the active theme in the panel and "Active" on its card until another is previewed', () => {
    render(<Harness active="gruvbox" />);
    const preview = screen.getByTestId('theme-preview');
    expect(within(preview).getByText('Gruvbox')).toBeTruthy();
    expect(within(preview).getByText('Built-in')).toBeTruthy();
    expect(within(preview).getByText('Dark')).toBeTruthy();
    const card = screen.getByRole('button', { name: 'Gruvbox theme, currently active' });
    expect(within(card).getByText('Active')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Ocean Blue theme' }));
    expect(within(screen.getByTestId('theme-preview')).getByText('Ocean Blue')).toBeTruthy();
    expect(within(screen.getByTestId('theme-preview')).queryByText('Built-in')).toBeNull();

    fireEvent.click(card);
    expect(within(card).queryByText('Active')).toBeNull();
  });

  it('draws the mock button white on a dark accent and black on a light one', () => {
    render(<Harness />);
    fireEvent.click(screen.getByRole('button', { name: 'Light theme' }));
    expect(screen.getByTestId('mock-button').style.color).toBe('rgb(255, 255, 255)');
    fireEvent.click(screen.getByRole('button', { name: 'Nord theme' }));
    expect(screen.getByTestId('mock-button').style.color).toBe('rgb(0, 0, 0)');
  });

  it.each([
    ['All', 25],
    ['Dark', 16],
    ['Light', 9],
    ['Popular', 24],
    ['Custom', 1],
  ])('category %s lists %i themes', (category, count) => {
    render(<Harness />);
    fireEvent.click(within(screen.getByRole('group', { name: 'Theme categories' })).getByRole('button', { name: category }));
    expect(cards()).toHaveLength(count);
  });

  it('searches names and descriptions ignoring case, and says when nothing matches', () => {
    render(<Harness />);
    const search = screen.getByPlaceholderText('Search themes...');
    fireEvent.change(search, { target: { value: 'ATOM' } });
    expect(cards()).toEqual(['One Dark theme', 'One Light theme']);
    fireEvent.change(search, { target: { value: 'no such thing' } });
    expect(screen.getByText('No themes found')).toBeTruthy();
    expect(screen.getByText('Try adjusting your search or filters')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(cards()).toHaveLength(25);
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' })],
    ['the close button', () => fireEvent.click(screen.getByRole('button', { name: 'Close' }))],
    ['Cancel', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))],
  ])('%s closes and drops the preview, search and category', (_label, dismiss) => {
    render(<Harness />);
    fireEvent.click(within(screen.getByRole('group', { name: 'Theme categories' })).getByRole('button', { name: 'Light' }));
    fireEvent.change(screen.getByPlaceholderText('Search themes...'), { target: { value: 'one' } });
    fireEvent.click(screen.getByRole('button', { name: 'One Light theme' }));
    act(() => dismiss());
    expect(screen.queryByTestId('theme-gallery')).toBeNull();

    fireEvent.click(screen.getByText('reopen'));
    expect(primary().textContent).toBe('Done');
    expect((screen.getByPlaceholderText('Search themes...') as HTMLInputElement).value).toBe('');
    expect(cards()).toHaveLength(25);
  });
});
