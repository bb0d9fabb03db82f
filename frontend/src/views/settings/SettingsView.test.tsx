import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';

const backend = vi.hoisted(() => ({
  rows: [] as { key: string; value: string }[],
  getAll: vi.fn(),
  get: vi.fn(),
  set: vi.fn(),
  openPrivacySettings: vi.fn(),
}));
vi.mock('@/api/commandClient', () => ({
  commandClient: {
    settings: { getAll: backend.getAll, get: backend.get, set: backend.set },
    capture: { openPrivacySettings: backend.openPrivacySettings },
  },
}));

import { ToastProvider } from '@/components/ui/Toast';
import { useRouteStore } from '@/stores/routeStore';
import { useSettingsStore } from '@/stores/settingsStore';
import { SettingsView } from './SettingsView';

beforeEach(() => {
  backend.rows = [];
  backend.getAll.mockImplementation(async () => backend.rows);
  backend.get.mockResolvedValue(null);
  backend.set.mockResolvedValue(null);
  backend.openPrivacySettings.mockResolvedValue(null);
  useSettingsStore.setState({ items: {}, loading: false, error: null });
  useRouteStore.setState({ route: { name: 'settings' }, history: [] });
});
afterEach(cleanup);

async function show() {
  render(
    <ToastProvider>
      <SettingsView />
    </ToastProvider>,
  );
  await waitFor(() => expect(backend.getAll).toHaveBeenCalled());
  await act(async () => {});
}

const pressed = (name: string) => screen.getByRole('button', { name }).getAttribute('aria-pressed');
const switchOf = (name: string) => screen.getByRole('switch', { name });

describe('SettingsView', () => {
  it('shows the defaults of an empty settings table', async () => {
    await show();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Settings');
    expect([pressed('PNG'), pressed('JPG'), pressed('MOV'), pressed('MP4')]).toEqual(['true', 'false', 'true', 'false']);
    expect(switchOf('Record audio').getAttribute('aria-checked')).toBe('false');
    expect(switchOf('Show cursor in recordings').getAttribute('aria-checked')).toBe('true');
  });

  it('shows stored values', async () => {
    backend.rows = [
      { key: 'screenshot_format', value: 'jpg' },
      { key: 'video_format', value: 'mp4' },
      { key: 'record_audio', value: 'true' },
      { key: 'show_cursor', value: 'false' },
    ];
    await show();
    expect([pressed('JPG'), pressed('MP4')]).toEqual(['true', 'true']);
    expect(switchOf('Record audio').getAttribute('aria-checked')).toBe('true');
    expect(switchOf('Show cursor in recordings').getAttribute('aria-checked')).toBe('false');
  });

  it.each([
    ['JPG', () => fireEvent.click(screen.getByRole('button', { name: 'JPG' })), 'screenshot_format', 'jpg'],
    ['MP4', () => fireEvent.click(screen.getByRole('button', { name: 'MP4' })), 'video_format', 'mp4'],
    ['record audio on', () => fireEvent.click(switchOf('Record audio')), 'record_audio', 'true'],
    ['show cursor off', () => fireEvent.click(switchOf('Show cursor in recordings')), 'show_cursor', 'false'],
  ])('%s is stored', async (_label, act_, key, value) => {
    await show();
    act_();
    expect(backend.set).toHaveBeenCalledWith(key, value);
  });

  it('springs a refused choice back', async () => {
    backend.set.mockRejectedValue('Database error: locked');
    await show();
    fireEvent.click(switchOf('Show cursor in recordings'));
    await waitFor(() => expect(switchOf('Show cursor in recordings').getAttribute('aria-checked')).toBe('true'));
  });

  it('disables the switches while loading', async () => {
    backend.getAll.mockReturnValue(new Promise(() => {}));
    render(<ToastProvider><SettingsView /></ToastProvider>);
    expect(switchOf('Record audio')).toHaveProperty('disabled', true);
    expect(switchOf('Show cursor in recordings')).toHaveProperty('disabled', true);
  });

  it('goes back when there is history, else home', async () => {
    await show();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(useRouteStore.getState().route).toEqual({ name: 'home' });

    useRouteStore.setState({ route: { name: 'settings' }, history: [{ name: 'app', appId: 'a1' }] });
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(useRouteStore.getState().route).toEqual({ name: 'app', appId: 'a1' });
    expect(useRouteStore.getState().history).toEqual([]);
  });

  it('opens the privacy pages and reports a failure', async () => {
    await show();
    fireEvent.click(screen.getByRole('button', { name: /Screen Recording/ }));
    expect(backend.openPrivacySettings).toHaveBeenCalledWith('screen_recording');
    backend.openPrivacySettings.mockRejectedValue('Command open_privacy_settings not found');
    fireEvent.click(screen.getByRole('button', { name: /Microphone/ }));
    expect(backend.openPrivacySettings).toHaveBeenLastCalledWith('microphone');
    expect(await screen.findByText('Command open_privacy_settings not found')).toBeTruthy();
  });

  it('folds the AI providers section, open at first', async () => {
    await show();
    const toggle = screen.getByRole('button', { name: 'AI Providers' });
    expect(toggle.getAttribute('aria-expanded')).toBe('true');
    fireEvent.click(toggle);
    expect(toggle.getAttribute('aria-expanded')).toBe('false');
  });
});
