import { beforeEach, describe, expect, test, vi } from 'vitest';
import type { DownloadEvent, Update } from '@/lib/plugins';

const plugins = vi.hoisted(() => ({
  appVersion: vi.fn(),
  checkUpdate: vi.fn(),
  relaunch: vi.fn(),
}));
vi.mock('@/lib/plugins', () => plugins);

import { applyDownloadEvent, useUpdaterStore, type UpdateProgress } from './updaterStore';

// A release whose download reports `events` and then ends with `outcome`.
function release(version: string, events: DownloadEvent[] = [], outcome: unknown = null): Update {
  return {
    version,
    currentVersion: '0.1.2',
    date: '2026-12-01T00:00:00Z',
    body: 'Fixes',
    downloadAndInstall: vi.fn(async (onEvent?: (e: DownloadEvent) => void) => {
      for (const e of events) onEvent?.(e);
      if (outcome !== null) throw outcome;
    }),
  };
}

const store = () => useUpdaterStore.getState();
let log: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  vi.clearAllMocks();
  store().reset();
  plugins.appVersion.mockResolvedValue('0.1.2');
  plugins.checkUpdate.mockResolvedValue(null);
  plugins.relaunch.mockRejectedValue('Command plugin:process|restart not allowed by ACL');
  log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

async function toAvailable(version = '0.2.0') {
  plugins.checkUpdate.mockResolvedValueOnce(release(version));
  await store().checkForUpdates();
  expect(store().status).toBe('available');
}

describe('checking', () => {
  test('a found update is available and shows the banner again after a dismissal', async () => {
    store().dismiss();
    const before = Date.now();
    await toAvailable();
    expect(store()).toMatchObject({
      status: 'available',
      error: null,
      dismissed: false,
      updateInfo: { version: '0.2.0', currentVersion: '0.1.2', releaseNotes: 'Fixes', releaseDate: '2026-12-01T00:00:00Z' },
    });
    expect(store().lastChecked).toBeGreaterThanOrEqual(before);
  });

  test('no update after an earlier "available" goes back to idle without info', async () => {
    await toAvailable();
    await store().checkForUpdates();
    expect(store()).toMatchObject({ status: 'idle', updateInfo: null });
  });

  test.each(['checking', 'downloading'] as const)('calls while %s are ignored', async (status) => {
    useUpdaterStore.setState({ status });
    await store().checkForUpdates();
    expect(plugins.checkUpdate).not.toHaveBeenCalled();
    expect(store().status).toBe(status);
  });

  test('a second call during a running check does not ask again', async () => {
    let answer!: (u: Update | null) => void;
    plugins.checkUpdate.mockImplementationOnce(() => new Promise((r) => (answer = r)));
    const first = store().checkForUpdates();
    await vi.waitFor(() => expect(plugins.checkUpdate).toHaveBeenCalledTimes(1));
    await store().checkForUpdates();
    answer(null);
    await first;
    expect(plugins.checkUpdate).toHaveBeenCalledTimes(1);
    expect(store().status).toBe('idle');
  });

  test.each([
    ['the shell text', 'error sending request: dns error', 'Failed to check for updates'],
    ['an Error', new Error('offline'), 'offline'],
  ])('failure with %s', async (_name, failure, text) => {
    plugins.checkUpdate.mockRejectedValueOnce(failure);
    await store().checkForUpdates();
    expect(store()).toMatchObject({ status: 'error', error: text, lastChecked: null });
    expect(log).toHaveBeenCalledWith('Failed to check for updates:', failure);
  });

  test('a failing version query fails the check too', async () => {
    plugins.appVersion.mockRejectedValueOnce('Command plugin:app|version not allowed by ACL');
    await store().checkForUpdates();
    expect(store()).toMatchObject({ status: 'error', error: 'Failed to check for updates' });
  });
});

describe('download progress', () => {
  const start = (contentLength?: number | null): DownloadEvent => ({ event: 'Started', data: { contentLength } });
  const chunk = (chunkLength: number): DownloadEvent => ({ event: 'Progress', data: { chunkLength } });
  const finished: DownloadEvent = { event: 'Finished' };

  test.each<[string, DownloadEvent[], UpdateProgress]>([
    ['known size', [start(2048), chunk(512)], { downloaded: 512, total: 2048, percent: 25 }],
    ['rounded', [start(3000), chunk(1000)], { downloaded: 1000, total: 3000, percent: 33 }],
    ['unknown size stays at 0 %', [start(null), chunk(500), chunk(700)], { downloaded: 1200, total: null, percent: 0 }],
    ['absent size', [start(), chunk(10)], { downloaded: 10, total: null, percent: 0 }],
    ['unknown size until Finished', [start(null), chunk(500), finished], { downloaded: 500, total: null, percent: 100 }],
    ['size 0 never divides', [start(0), chunk(5)], { downloaded: 5, total: 0, percent: 0 }],
    ['more than announced stops at 100', [start(100), chunk(150)], { downloaded: 150, total: 100, percent: 100 }],
    ['Started resets', [start(100), chunk(50), start(200)], { downloaded: 0, total: 200, percent: 0 }],
  ])('%s', (_name, events, expected) => {
    expect(events.reduce<UpdateProgress | null>(applyDownloadEvent, null)).toEqual(expected);
  });
});

describe('downloading', () => {
  test('only from "available"', async () => {
    await store().downloadUpdate();
    expect(plugins.checkUpdate).not.toHaveBeenCalled();
    expect(store().status).toBe('idle');
  });

  test('progress while downloading, then ready', async () => {
    await toAvailable();
    const seen: Array<[string, number | undefined]> = [];
    const unsubscribe = useUpdaterStore.subscribe((s) => seen.push([s.status, s.progress?.percent]));
    const u = release('0.2.0', [
      { event: 'Started', data: { contentLength: 1000 } },
      { event: 'Progress', data: { chunkLength: 400 } },
      { event: 'Finished' },
    ]);
    plugins.checkUpdate.mockResolvedValueOnce(u);
    await store().downloadUpdate();
    unsubscribe();
    expect(u.downloadAndInstall).toHaveBeenCalledTimes(1);
    expect(seen).toEqual([
      ['downloading', 0],
      ['downloading', 0],
      ['downloading', 40],
      ['ready', 100],
    ]);
    expect(store()).toMatchObject({ status: 'ready', error: null, progress: { downloaded: 400, total: 1000, percent: 100 } });
  });

  test('a check during the download is ignored', async () => {
    await toAvailable();
    let finish!: () => void;
    const u = release('0.2.0');
    u.downloadAndInstall = () => new Promise<void>((r) => (finish = r));
    plugins.checkUpdate.mockResolvedValueOnce(u);
    const running = store().downloadUpdate();
    await vi.waitFor(() => expect(finish).toBeDefined());
    await store().checkForUpdates();
    expect(plugins.checkUpdate).toHaveBeenCalledTimes(2); // the first check and the download's own
    finish();
    await running;
    expect(store().status).toBe('ready');
  });

  test.each([
    ['the release is gone', () => plugins.checkUpdate.mockResolvedValueOnce(null), 'Update no longer available'],
    [
      'the shell refuses with text',
      () => plugins.checkUpdate.mockResolvedValueOnce(release('0.2.0', [{ event: 'Finished' }], 'The update was refused: bad signature')),
      'Failed to download update',
    ],
    [
      'an Error object',
      () => plugins.checkUpdate.mockResolvedValueOnce(release('0.2.0', [], new Error('disk full'))),
      'disk full',
    ],
  ])('failure when %s', async (_name, arrange, text) => {
    await toAvailable();
    arrange();
    await store().downloadUpdate();
    expect(store()).toMatchObject({ status: 'error', error: text, progress: null });
    expect(log).toHaveBeenCalledWith('Failed to download update:', expect.anything());
  });

  test('"Try Again" after a failed download goes back through "available" and checks again', async () => {
    await toAvailable();
    plugins.checkUpdate.mockResolvedValueOnce(null);
    await store().downloadUpdate();
    store().clearError();
    expect(store()).toMatchObject({ status: 'available', error: null });
    await toAvailable('0.2.1');
    expect(store().updateInfo?.version).toBe('0.2.1');
  });
});

describe('errors and the rest of the cycle', () => {
  test.each([
    [{ status: 'error' as const, updateInfo: { version: '1', currentVersion: '0' } }, 'available'],
    [{ status: 'error' as const, updateInfo: null }, 'idle'],
    [{ status: 'ready' as const, updateInfo: null }, 'ready'],
  ])('clearError from %o', (state, status) => {
    useUpdaterStore.setState({ ...state, error: 'x' });
    store().clearError();
    expect(store()).toMatchObject({ status, error: null });
  });

  test.each([
    ['the ACL refusal', 'Command plugin:process|restart not allowed by ACL', 'Failed to restart application'],
    ['an Error', new Error('exec failed'), 'exec failed'],
  ])('restart failure with %s', async (_name, failure, text) => {
    plugins.relaunch.mockRejectedValueOnce(failure);
    useUpdaterStore.setState({ status: 'ready' });
    await store().installAndRestart();
    expect(store()).toMatchObject({ status: 'error', error: text });
    expect(log).toHaveBeenCalledWith('Failed to restart app:', failure);
  });

  test('restart only from "ready"', async () => {
    await toAvailable();
    await store().installAndRestart();
    expect(plugins.relaunch).not.toHaveBeenCalled();
  });

  test('dismiss, showNotification, setError and reset', () => {
    store().dismiss();
    expect(store().dismissed).toBe(true);
    store().showNotification();
    expect(store().dismissed).toBe(false);
    store().setError('Boom');
    expect(store()).toMatchObject({ status: 'error', error: 'Boom' });
    store().reset();
    expect(store()).toMatchObject({ status: 'idle', error: null, updateInfo: null, progress: null, dismissed: false, lastChecked: null });
  });
});
