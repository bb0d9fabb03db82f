import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';

const plugins = vi.hoisted(() => ({
  appVersion: vi.fn(async () => '0.1.2'),
  checkUpdate: vi.fn(async () => null as unknown),
  relaunch: vi.fn(async () => {
    throw 'Command plugin:process|restart not allowed by ACL';
  }),
}));
vi.mock('@/lib/plugins', () => plugins);

import { useUpdaterStore } from '@/stores/updaterStore';
import { CHECK_INTERVAL_MS, FIRST_CHECK_DELAY_MS, UpdateBanner } from './UpdateBanner';

const banner = () => screen.queryByTestId('update-banner');
const set = (s: Partial<ReturnType<typeof useUpdaterStore.getState>>) => act(() => useUpdaterStore.setState(s));
const info = { version: '0.2.0', currentVersion: '0.1.2' };

beforeEach(() => {
  vi.clearAllMocks();
  useUpdaterStore.getState().reset();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe('UpdateBanner timing', () => {
  test('first check after 5 s, then every 4 hours; none after unmount', async () => {
    vi.useFakeTimers();
    const view = render(<UpdateBanner />);
    await act(() => vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS - 1));
    expect(plugins.checkUpdate).toHaveBeenCalledTimes(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(plugins.checkUpdate).toHaveBeenCalledTimes(1);
    await act(() => vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS));
    expect(plugins.checkUpdate).toHaveBeenCalledTimes(2);
    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 3));
    expect(plugins.checkUpdate).toHaveBeenCalledTimes(2);
    expect(CHECK_INTERVAL_MS).toBe(14_400_000);
  });
});

describe('UpdateBanner cards', () => {
  test.each(['idle', 'checking'] as const)('%s shows nothing', (status) => {
    render(<UpdateBanner />);
    set({ status, updateInfo: info });
    expect(banner()).toBeNull();
  });

  test('available: version lines, "Download Update" and "Later"', () => {
    render(<UpdateBanner />);
    set({ status: 'available', updateInfo: info });
    const card = banner()!;
    expect(card.textContent).toContain('Update Available');
    expect(card.textContent).toContain('Version 0.2.0 is ready to download');
    expect(card.textContent).toContain('0.1.2 → 0.2.0');
    expect(card.querySelector('[data-animation]')?.getAttribute('data-animation')).toBe('wave');
    fireEvent.click(screen.getByText('Later'));
    expect(useUpdaterStore.getState().dismissed).toBe(true);
    expect(banner()).toBeNull();
  });

  test('downloading: disabled button, bar with percent and sizes; no sizes when the total is unknown', () => {
    render(<UpdateBanner />);
    set({ status: 'downloading', updateInfo: info, progress: { downloaded: 1536, total: 1_048_576, percent: 0 } });
    expect(banner()!.textContent).toContain('Please wait while the update downloads...');
    const button = screen.getByText('Downloading...').closest('button')!;
    expect(button.disabled).toBe(true);
    expect(button.querySelector('.animate-spin')).not.toBeNull();
    expect(screen.queryByText('Later')).toBeNull();
    expect(screen.getByTestId('update-progress').textContent).toBe('0%1.5 KB / 1 MB');

    set({ progress: { downloaded: 500, total: null, percent: 0 } });
    expect(screen.getByTestId('update-progress').textContent).toBe('0%');
  });

  test('ready: "Restart Now" fails into the failure card; "Dismiss" hides it', async () => {
    render(<UpdateBanner />);
    set({ status: 'ready', updateInfo: info });
    expect(banner()!.textContent).toContain('Ready to Restart');
    expect(banner()!.textContent).toContain('Restart the app to apply the update');
    await act(async () => {
      fireEvent.click(screen.getByText('Restart Now'));
    });
    expect(banner()!.textContent).toContain('Update Failed');
    expect(banner()!.textContent).toContain('Failed to restart application');
    fireEvent.click(screen.getByText('Dismiss', { selector: 'button' }));
    expect(banner()).toBeNull();
  });

  test('failure card: "Try Again" clears the error and checks again', async () => {
    render(<UpdateBanner />);
    set({ status: 'error', error: 'Failed to check for updates' });
    expect(banner()!.querySelector('[data-animation]')?.getAttribute('data-animation')).toBe('sad');
    plugins.checkUpdate.mockResolvedValueOnce({ ...info, date: null, body: null, downloadAndInstall: async () => undefined });
    await act(async () => {
      fireEvent.click(screen.getByText('Try Again'));
    });
    expect(plugins.checkUpdate).toHaveBeenCalledTimes(1);
    expect(banner()!.textContent).toContain('Update Available');
  });

  test('the corner close button dismisses, and a found update shows the banner again', async () => {
    render(<UpdateBanner />);
    set({ status: 'available', updateInfo: info });
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(banner()).toBeNull();
    plugins.checkUpdate.mockResolvedValueOnce({ ...info, date: null, body: null, downloadAndInstall: async () => undefined });
    await act(() => useUpdaterStore.getState().checkForUpdates());
    expect(banner()).not.toBeNull();
  });

  test('an error without text shows nothing', () => {
    render(<UpdateBanner />);
    set({ status: 'error', error: null });
    expect(banner()).toBeNull();
  });
});
