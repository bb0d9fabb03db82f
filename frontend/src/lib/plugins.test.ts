import { beforeEach, describe, expect, test, vi } from 'vitest';

const bridge = vi.hoisted(() => {
  type Handler = (e: { event: string; payload: unknown }) => void;
  const listeners = new Map<string, Handler>();
  return {
    listeners,
    invoke: vi.fn(),
    listen: vi.fn(async (event: string, handler: Handler) => {
      listeners.set(event, handler);
      return () => listeners.delete(event);
    }),
  };
});
vi.mock('@/bridge', () => ({ invoke: bridge.invoke, listen: bridge.listen }));

import { checkUpdate, relaunch, sendNotification, type DownloadEvent } from './plugins';

beforeEach(() => {
  vi.clearAllMocks();
  bridge.listeners.clear();
});

describe('updater', () => {
  test('no newer release gives null', async () => {
    bridge.invoke.mockResolvedValueOnce(null);
    expect(await checkUpdate()).toBeNull();
    expect(bridge.invoke).toHaveBeenCalledWith('plugin:updater|check');
  });

  test.each([
    ['answers', null, undefined],
    ['refuses', 'Installing updates is not supported on this platform', 'Installing updates is not supported on this platform'],
  ])('download and install: the events reach the caller and the listener goes when the shell %s', async (_n, refusal, thrown) => {
    bridge.invoke.mockResolvedValueOnce({ rid: 7, currentVersion: '0.1.2', version: '0.2.0', date: null, body: 'Notes', rawJson: {} });
    const update = (await checkUpdate())!;
    expect(update).toMatchObject({ version: '0.2.0', currentVersion: '0.1.2', date: null, body: 'Notes' });

    const shellEvents: DownloadEvent[] = [
      { event: 'Started', data: { contentLength: 10 } },
      { event: 'Progress', data: { chunkLength: 10 } },
      { event: 'Finished' },
    ];
    bridge.invoke.mockImplementationOnce(async (_cmd: string, args: { onEvent: string }) => {
      const deliver = bridge.listeners.get(args.onEvent)!;
      for (const payload of shellEvents) deliver({ event: args.onEvent, payload });
      if (refusal) throw refusal;
      return null;
    });
    const seen: DownloadEvent[] = [];
    const done = update.downloadAndInstall((e) => seen.push(e));
    if (thrown) await expect(done).rejects.toBe(thrown);
    else await done;

    const [cmd, args] = bridge.invoke.mock.calls[1];
    expect(cmd).toBe('plugin:updater|download_and_install');
    expect(args.rid).toBe(7);
    expect(args.onEvent).toMatch(/^[A-Za-z0-9_:/-]+$/);
    expect(bridge.listen).toHaveBeenCalledWith(args.onEvent, expect.any(Function));
    expect(seen).toEqual(shellEvents);
    expect(bridge.listeners.size).toBe(0);
  });
});

test('notifications and the relaunch send what the shell reads', async () => {
  bridge.invoke.mockResolvedValue(null);
  await sendNotification({ title: 'Export Complete', body: 'Done.' });
  expect(bridge.invoke).toHaveBeenLastCalledWith('plugin:notification|notify', {
    options: { title: 'Export Complete', body: 'Done.' },
  });
  bridge.invoke.mockRejectedValueOnce('Command plugin:process|restart not allowed by ACL');
  await expect(relaunch()).rejects.toBe('Command plugin:process|restart not allowed by ACL');
});
