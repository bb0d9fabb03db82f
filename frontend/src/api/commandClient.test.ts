import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeEach, describe, expect, it, vi } from 'vitest';

const bridge = vi.hoisted(() => ({
  invoke: vi.fn((_cmd: string, _args?: Record<string, unknown>): Promise<unknown> => Promise.resolve(null)),
}));
vi.mock('@/bridge', () => ({ invoke: bridge.invoke }));

import { commandClient, nativeCommands } from './commandClient';

beforeEach(() => {
  bridge.invoke.mockReset();
  bridge.invoke.mockResolvedValue(null);
});

function sent(): [string, Record<string, unknown> | undefined] {
  expect(bridge.invoke).toHaveBeenCalledTimes(1);
  return bridge.invoke.mock.calls[0] as [string, Record<string, unknown> | undefined];
}

const c = commandClient;
const NULLS_OF_START = {
  appId: null,
  testId: null,
  name: null,
  windowId: null,
  boundsX: null,
  boundsY: null,
  boundsWidth: null,
  boundsHeight: null,
  displayId: null,
  audioDevice: null,
  showCursor: null,
  recordWebcam: null,
  webcamAudioDevice: null,
  webcamVideoDevice: null,
};

describe('argument objects', () => {
  const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
    ['apps.list without a filter', () => c.apps.list(), 'list_apps', { filter: {} }],
    ['tests.list without a filter', () => c.tests.list(), 'list_tests', { filter: {} }],
    ['recordings.list without a filter', () => c.recordings.list(), 'list_recordings', { filter: {} }],
    ['issues.list without a filter', () => c.issues.list(), 'list_issues', { filter: {} }],
    ['checklist.list without a filter', () => c.checklist.list(), 'list_checklist_items', { filter: {} }],
    ['screenshots.list without a filter', () => c.screenshots.list(), 'list_screenshots', { filter: {} }],
    ['diagrams.list without a filter', () => c.diagrams.list(), 'list_diagrams', { filter: {} }],
    ['apps.list with a filter', () => c.apps.list({ search: 'pay', limit: 3 }), 'list_apps', {
      filter: { search: 'pay', limit: 3 },
    }],
    ['features.list without a filter sends none', () => c.features.list(), 'list_features', {}],
    ['features.list with a filter', () => c.features.list({ app_id: 'a1' }), 'list_features', {
      filter: { app_id: 'a1' },
    }],
    ['positional keys in order', () => c.capture.windowScreenshot('a1', 't1', 'Login', 'Safari', 'Main', 42),
      'capture_window_screenshot',
      { appId: 'a1', testId: 't1', title: 'Login', windowOwner: 'Safari', windowName: 'Main', windowId: 42 }],
    ['left-out trailing arguments stay absent', () => c.capture.saveVideoFrameScreenshot('iVBOR'),
      'save_video_frame_screenshot', { base64Data: 'iVBOR' }],
    ['a null argument is sent as null', () => c.capture.screenshot(null, 't1', null), 'capture_screenshot', {
      appId: null,
      testId: 't1',
      title: null,
    }],
    ['a method without arguments', () => c.apps.count(), 'count_apps', {}],
    ['demoVideos.update sends its changes as data', () => c.demoVideos.update('v1', { name: 'Cut 2' }),
      'demo_videos_update', { id: 'v1', data: { name: 'Cut 2' } }],
    ['demoTracks.update sends updates', () => c.demoTracks.update('t1', { muted: true }), 'demo_tracks_update', {
      id: 't1',
      updates: { muted: true },
    }],
    ['settings.setInt keeps the number', () => c.settings.setInt('zoom', 42), 'set_int_setting', {
      key: 'zoom',
      value: 42,
    }],
    ['tags take three positional keys', () => c.tags.addToEntity('g1', 'issue', 'i1'), 'add_tag_to_entity', {
      tagId: 'g1',
      taggableType: 'issue',
      taggableId: 'i1',
    }],
    ['ai.complete with null options', () => c.ai.complete([{ role: 'user', content: 'hi' }], null), 'ai_complete', {
      messages: [{ role: 'user', content: 'hi' }],
      options: null,
    }],
    ['startRecording with appId and explorationId', () => c.capture.startRecording({ appId: 'a1', explorationId: 'e1' }),
      'start_recording', { ...NULLS_OF_START, appId: 'a1', testId: 'e1' }],
    ['startRecording without options', () => c.capture.startRecording(), 'start_recording', NULLS_OF_START],
    ['startRecording: explorationId wins over testId, bounds split, false kept',
      () =>
        c.capture.startRecording({
          testId: 't1',
          explorationId: 'e1',
          bounds: { x: 0, y: 10, width: 640, height: 480 },
          showCursor: false,
          audioDevice: 'none',
        }),
      'start_recording',
      { ...NULLS_OF_START, testId: 'e1', boundsX: 0, boundsY: 10, boundsWidth: 640, boundsHeight: 480,
        showCursor: false, audioDevice: 'none' }],
    ['startRecording: testId when there is no explorationId', () => c.capture.startRecording({ testId: 't1' }),
      'start_recording', { ...NULLS_OF_START, testId: 't1' }],
  ];

  it.each(cases)('%s', async (_label, call, command, args) => {
    await call();
    const [name, payload] = sent();
    expect(name).toBe(command);
    expect(payload).toStrictEqual(args);
  });

  it('startRecording always sends all fourteen keys in the back end order', async () => {
    await c.capture.startRecording({ appId: 'a1', explorationId: 'e1' });
    const [, payload] = sent();
    expect(Object.keys(payload!)).toEqual(Object.keys(NULLS_OF_START));
    expect(Object.values(payload!).filter((v) => v === null)).toHaveLength(12);
  });

  it('hands back the bridge promise: the answer, or the rejection text unchanged', async () => {
    bridge.invoke.mockResolvedValueOnce([{ key: 'a', value: '1' }]);
    await expect(c.settings.getAll()).resolves.toEqual([{ key: 'a', value: '1' }]);
    bridge.invoke.mockRejectedValueOnce('Entity not found: App with id x');
    await expect(c.apps.get('x')).rejects.toBe('Entity not found: App with id x');
  });
});

describe('command names', () => {
  // Vitest runs from the front-end folder; the list belongs to the back end's tests.
  const backEnd = readFileSync(resolve(process.cwd(), '../tests/data/command_names.txt'), 'utf8')
    .split('\n')
    .map((l) => l.trim())
    .filter(Boolean);
  const withoutHandler = [
    'start_native_recording',
    'stop_native_recording',
    'cancel_native_recording',
    'is_native_recording',
    'get_native_recording_id',
    'get_native_recording_duration',
    'capture_native_screenshot',
    'demo_export_start',
    'demo_export_progress',
    'demo_export_cancel',
  ];

  // Calls every method once; the facade is left out, it only routes to these.
  async function reachedNames(): Promise<string[]> {
    const { nativeCapture: _facade, ...groups } = commandClient;
    const names: string[] = [];
    for (const group of [...Object.values(groups), nativeCommands]) {
      for (const method of Object.values(group) as ((...a: unknown[]) => Promise<unknown>)[]) {
        bridge.invoke.mockClear();
        await method('x', 'x', 'x', 'x', 'x', 1, 'x');
        expect(bridge.invoke).toHaveBeenCalledTimes(1);
        names.push(bridge.invoke.mock.calls[0][0]);
      }
    }
    return names;
  }

  it('reaches every back-end command, each through exactly one method', async () => {
    const names = await reachedNames();
    expect(backEnd).toHaveLength(258);
    expect(names).toHaveLength(268);
    expect(new Set(names).size).toBe(names.length);
    expect(backEnd.filter((n) => !names.includes(n))).toEqual([]);
    expect(names.filter((n) => !backEnd.includes(n)).sort()).toEqual([...withoutHandler].sort());
  });

  it('exports forty groups, the capture facade among them', () => {
    expect(Object.keys(commandClient)).toHaveLength(40);
    expect(commandClient).toHaveProperty('nativeCapture');
    expect(commandClient).not.toHaveProperty('nativeCommands');
  });
});
