import { beforeEach, describe, expect, it, vi } from 'vitest';

// A small settings table behind the bridge; `refuse` makes the next call of
// a command reject with the text a real back end would send.
const backEnd = vi.hoisted(() => {
  const table = new Map<string, string>();
  const refusals = new Map<string, string>();
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}): Promise<unknown> => {
    const refusal = refusals.get(cmd);
    if (refusal !== undefined) {
      refusals.delete(cmd);
      throw refusal;
    }
    const key = args.key as string;
    switch (cmd) {
      case 'get_all_settings':
        return [...table].sort().map(([k, value]) => ({ key: k, value }));
      case 'get_setting':
        return table.get(key) ?? null;
      case 'set_setting':
        table.set(key, args.value as string);
        return null;
      case 'set_bool_setting':
        table.set(key, args.value ? 'true' : 'false');
        return null;
      case 'set_int_setting':
        table.set(key, String(args.value));
        return null;
      case 'delete_setting':
        table.delete(key);
        return null;
      case 'get_bool_setting':
        return table.has(key) ? ['true', '1'].includes(table.get(key)!) : null;
      case 'get_int_setting':
        return table.has(key) ? Number.parseInt(table.get(key)!, 10) : null;
      default:
        throw `Command ${cmd} not found`;
    }
  });
  return { table, invoke, refuse: (cmd: string, text: string) => refusals.set(cmd, text) };
});
vi.mock('@/bridge', () => ({ invoke: backEnd.invoke }));

import { useSettingsStore } from './settingsStore';

const store = () => useSettingsStore.getState();
const DB_DOWN = 'Database error: disk I/O error';

beforeEach(() => {
  backEnd.table.clear();
  backEnd.invoke.mockClear();
  useSettingsStore.setState({ items: {}, loading: false, error: null });
});

describe('reading', () => {
  it('load mirrors the table; a failed load keeps the mirror and the message', async () => {
    backEnd.table.set('video_format', 'mp4');
    await store().load();
    expect(store().items).toEqual({ video_format: 'mp4' });

    backEnd.refuse('get_all_settings', DB_DOWN);
    await expect(store().load()).resolves.toBeUndefined();
    expect(store()).toMatchObject({ items: { video_format: 'mp4' }, loading: false, error: DB_DOWN });
    await store().load();
    expect(store().error).toBeNull();
  });

  it('get answers a mirrored key without asking the back end', async () => {
    useSettingsStore.setState({ items: { theme: 'dark' } });
    backEnd.table.set('theme', 'stale');
    expect(await store().get('theme')).toBe('dark');
    expect(backEnd.invoke).not.toHaveBeenCalled();
  });

  it('get fetches an unknown key and keeps it; an absent key is asked for again', async () => {
    backEnd.table.set('record_audio', 'true');
    expect(await store().get('record_audio')).toBe('true');
    expect(store().items.record_audio).toBe('true');

    expect(await store().get('nothing')).toBeNull();
    expect(await store().get('nothing')).toBeNull();
    expect('nothing' in store().items).toBe(false);
    expect(backEnd.invoke.mock.calls.filter(([c]) => c === 'get_setting')).toHaveLength(3);
  });

  it.each([
    ['getBool', 'get_bool_setting'],
    ['getInt', 'get_int_setting'],
  ] as const)('%s returns the answer untouched by the mirror and rethrows a failure', async (op, cmd) => {
    backEnd.table.set('n', '1');
    expect(await store()[op]('n')).toBe(op === 'getBool' ? true : 1);
    expect(store().items).toEqual({});
    backEnd.refuse(cmd, DB_DOWN);
    await expect(store()[op]('n')).rejects.toBe(DB_DOWN);
    expect(store().error).toBe(DB_DOWN);
    store().clearError();
    expect(store().error).toBeNull();
  });
});

describe('optimistic writes', () => {
  it('the mirror changes before the back end answers', async () => {
    let release!: () => void;
    backEnd.invoke.mockImplementationOnce(() => new Promise((resolve) => (release = () => resolve(null))));
    const pending = store().setInt('zoom', 42);
    expect(store().items.zoom).toBe('42');
    release();
    await pending;
    expect(backEnd.invoke).toHaveBeenCalledWith('set_int_setting', { key: 'zoom', value: 42 });
  });

  it('turning show_cursor off and on again stores "true", not a removal', async () => {
    await store().set('show_cursor', 'false');
    await store().set('show_cursor', 'true');
    expect(store().items.show_cursor).toBe('true');
    expect(backEnd.table.get('show_cursor')).toBe('true');
  });

  it.each([
    ['set', 'set_setting', (k: string) => store().set(k, 'new')],
    ['setBool', 'set_bool_setting', (k: string) => store().setBool(k, true)],
    ['setInt', 'set_int_setting', (k: string) => store().setInt(k, 7)],
    ['delete', 'delete_setting', (k: string) => store().delete(k)],
  ] as const)('a refused %s puts the previous value back or leaves no entry', async (_op, cmd, write) => {
    useSettingsStore.setState({ items: { kept: 'old' } });
    backEnd.refuse(cmd, DB_DOWN);
    await expect(write('kept')).rejects.toBe(DB_DOWN);
    expect(store().items).toEqual({ kept: 'old' });
    expect(store().error).toBe(DB_DOWN);

    backEnd.refuse(cmd, 'Validation error: no');
    await expect(write('fresh')).rejects.toBe('Validation error: no');
    expect(store().items).toEqual({ kept: 'old' });
    expect(store().error).toBe('Validation error: no');
  });

  it('setBool mirrors the text the back end stores', async () => {
    await store().setBool('record_audio', false);
    expect(store().items.record_audio).toBe('false');
    expect(backEnd.table.get('record_audio')).toBe('false');
  });
});
