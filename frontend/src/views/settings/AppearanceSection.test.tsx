import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';

const table = vi.hoisted(() => new Map<string, string>());
vi.mock('@/api/commandClient', () => ({
  commandClient: {
    settings: {
      get: async (key: string) => table.get(key) ?? null,
      set: async (key: string, value: string) => void table.set(key, value),
    },
  },
}));

import { useThemeStore } from '@/themes';
import { AppearanceSection } from './AppearanceSection';
import { oceanColors } from '@/themes/testFixtures';

const colors = oceanColors;
const oceanFile = () =>
  new File([JSON.stringify({ name: 'Ocean Blue', author: 'Sea', colors: { ...colors, surfaceHover: '#000000' } })], 'ocean.json', {
    type: 'application/json',
  });

beforeEach(async () => {
  table.clear();
  useThemeStore.setState(useThemeStore.getInitialState(), true);
  await useThemeStore.getState().initialize();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const input = () => screen.getByLabelText('Select theme file') as HTMLInputElement;
async function choose(file: File) {
  await act(async () => {
    fireEvent.change(input(), { target: { files: [file] } });
  });
}

describe('AppearanceSection', () => {
  it('shows the active theme with its button', () => {
    render(<AppearanceSection />);
    expect(screen.getByTestId('active-theme-name').textContent).toBe('Dark');
    expect(screen.getByText('Default dark theme with sharp contrasts')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Change Theme' })).toBeTruthy();
    expect(input().accept).toBe('.json');
  });

  it('installs a chosen file with its six colours, without activating it', async () => {
    render(<AppearanceSection />);
    await choose(oceanFile());
    await waitFor(() => expect(useThemeStore.getState().customThemes).toHaveLength(1));
    expect(useThemeStore.getState().customThemes[0]).toEqual({
      id: 'ocean-blue',
      name: 'Ocean Blue',
      colors,
      isBuiltIn: false,
    });
    expect(JSON.parse(table.get('theme.custom')!)[0].id).toBe('ocean-blue');
    expect(useThemeStore.getState().activeThemeId).toBe('dark');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(input().value).toBe('');
  });

  it('reports a second import of the same file with its field, and dismisses it', async () => {
    render(<AppearanceSection />);
    await choose(oceanFile());
    await choose(oceanFile());
    const alert = await screen.findByRole('alert');
    expect(alert.textContent).toContain('A theme with ID "ocean-blue" is already installed');
    expect(alert.textContent).toContain('Field: id');
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss error' }));
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('refuses a file that is not JSON', async () => {
    render(<AppearanceSection />);
    await choose(new File(['x'], 'theme.txt'));
    expect((await screen.findByRole('alert')).textContent).toContain('Only JSON files are supported');
    expect(input().value).toBe('');
  });

  it('opens the file chooser 150 ms after "Install Custom Theme" closes the gallery', () => {
    vi.useFakeTimers();
    const click = vi.spyOn(HTMLInputElement.prototype, 'click').mockImplementation(() => {});
    render(<AppearanceSection />);
    fireEvent.click(screen.getByRole('button', { name: 'Change Theme' }));
    fireEvent.click(screen.getByRole('button', { name: 'Install Custom Theme' }));
    expect(screen.queryByTestId('theme-gallery')).toBeNull();
    act(() => vi.advanceTimersByTime(149));
    expect(click).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(click).toHaveBeenCalledTimes(1);
  });

  it('applies a theme chosen in the gallery', async () => {
    render(<AppearanceSection />);
    fireEvent.click(screen.getByRole('button', { name: 'Change Theme' }));
    fireEvent.click(screen.getByRole('button', { name: 'Dracula theme' }));
    await act(async () => {
      fireEvent.click(screen.getByRole('button', { name: 'Apply Theme' }));
    });
    expect(document.documentElement.getAttribute('data-theme')).toBe('dracula');
    expect(table.get('theme.active')).toBe('dracula');
    expect(screen.getByTestId('active-theme-name').textContent).toBe('Dracula');
  });
});
