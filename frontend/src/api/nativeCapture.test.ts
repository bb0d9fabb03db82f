import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { CapturableWindow, CaptureCommands, NativeCommands } from './commandClient';
import { createNativeCapture, type FacadeScreenshotOptions } from './nativeCapture';

const WINDOWS: CapturableWindow[] = [
  { id: 1, name: 'Inbox', owner: 'Mail', window_id: 501, bounds: { x: 10, y: 20, width: 800, height: 600 } },
  { id: 2, name: 'Untitled', owner: 'Notes', window_id: null, bounds: null },
];
const SHOT = { id: 's1' };
const REC = { id: 'r1' };

function fakes() {
  const capture = {
    listWindows: vi.fn(async () => WINDOWS),
    listDisplays: vi.fn(async () => [{ id: 1, name: 'Built-in (Main)', width: 1920, height: 1080, is_main: true }]),
    screenshot: vi.fn(async () => SHOT),
    fullscreenScreenshot: vi.fn(async () => SHOT),
    windowScreenshot: vi.fn(async () => SHOT),
    startRecording: vi.fn(async () => REC),
    stopRecording: vi.fn(async () => REC),
    cancelRecording: vi.fn(async () => null),
    isRecording: vi.fn(async () => false),
    getCurrentRecordingId: vi.fn(async () => 'legacy-id'),
  };
  const notFound = (name: string) => vi.fn(async (..._a: unknown[]): Promise<never> => Promise.reject(`Command ${name} not found`));
  const native = {
    checkPermission: vi.fn(async () => true),
    requestPermission: vi.fn(async () => null),
    listWindows: vi.fn(async (): Promise<never> => Promise.reject('Internal error: Native capture not supported on this platform')),
    listDisplays: vi.fn(async (): Promise<never> => Promise.reject('Internal error: Native capture not supported on this platform')),
    startRecording: notFound('start_native_recording'),
    stopRecording: vi.fn(async () => REC),
    cancelRecording: vi.fn(async () => null),
    isRecording: notFound('is_native_recording'),
    getRecordingId: notFound('get_native_recording_id'),
    getRecordingDuration: notFound('get_native_recording_duration'),
    captureScreenshot: notFound('capture_native_screenshot'),
  };
  return { capture, native };
}

function facade(platform: string) {
  const f = fakes();
  const platformOf = vi.fn(() => platform);
  const nc = createNativeCapture(f.capture as unknown as CaptureCommands, f.native as unknown as NativeCommands, platformOf);
  return { ...f, nc, platformOf };
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
});

describe('off macOS', () => {
  it('maps the legacy window and display lists', async () => {
    const { nc } = facade('Linux x86_64');
    expect(await nc.listWindows()).toEqual([
      { window_id: 501, title: 'Inbox', owner_name: 'Mail', x: 10, y: 20, width: 800, height: 600, backing_scale_factor: 2 },
      { window_id: 2, title: 'Untitled', owner_name: 'Notes', x: 0, y: 0, width: 0, height: 0, backing_scale_factor: 2 },
    ]);
    expect(await nc.listDisplays()).toEqual([
      { display_id: 1, name: 'Built-in (Main)', width: 1920, height: 1080, backing_scale_factor: 2, is_main: true },
    ]);
  });

  it('answers the permission and duration questions itself and never calls native commands', async () => {
    const { nc, native } = facade('Win32');
    expect(await nc.isAvailable()).toBe(false);
    expect(await nc.checkPermission()).toBe(true);
    expect(await nc.requestPermission()).toBeUndefined();
    expect(await nc.getRecordingDuration()).toBe(0);
    expect(await nc.isRecording()).toBe(false);
    expect(await nc.getRecordingId()).toBe('legacy-id');
    await nc.startRecording({ appId: 'a1' });
    await nc.stopRecording();
    await nc.captureScreenshot({});
    for (const fn of Object.values(native)) expect(fn).not.toHaveBeenCalled();
  });

  it('asks the platform once per page', async () => {
    const { nc, platformOf } = facade('Linux');
    await nc.listWindows();
    await nc.listDisplays();
    await nc.isAvailable();
    expect(platformOf).toHaveBeenCalledTimes(1);
  });
});

describe('screenshot fallbacks', () => {
  const cases: [string, FacadeScreenshotOptions, string, unknown[]][] = [
    ['a listed window, by window_id', { appId: 'a1', explorationId: 'e1', title: 'T', windowId: 501 },
      'windowScreenshot', ['a1', 'e1', 'T', 'Mail', 'Inbox', 501]],
    ['a listed window, by running id', { windowId: 1 }, 'windowScreenshot', [null, null, null, 'Mail', 'Inbox', 501]],
    ['a listed window without a system id', { windowId: 2 }, 'screenshot', [null, null, null]],
    ['an unlisted window with a display', { windowId: 999, displayId: 1 }, 'fullscreenScreenshot', [null, null, null]],
    ['an unlisted window with a region', { appId: 'a1', windowId: 999, region: { x: 0, y: 0, width: 5, height: 5 } },
      'fullscreenScreenshot', ['a1', null, null]],
    ['an unlisted window alone', { windowId: 999, title: 'T' }, 'screenshot', [null, null, 'T']],
    ['a display', { displayId: 2, explorationId: 'e1' }, 'fullscreenScreenshot', [null, 'e1', null]],
    ['nothing chosen', {}, 'screenshot', [null, null, null]],
  ];

  it.each(cases)('%s', async (_label, options, method, args) => {
    const { nc, capture } = facade('Linux');
    await expect(nc.captureScreenshot(options)).resolves.toBe(SHOT);
    const used = capture[method as 'screenshot'];
    expect(used).toHaveBeenCalledTimes(1);
    expect(used).toHaveBeenCalledWith(...args);
    const shots = [capture.screenshot, capture.fullscreenScreenshot, capture.windowScreenshot];
    expect(shots.filter((fn) => fn.mock.calls.length > 0)).toHaveLength(1);
  });
});

describe('on macOS', () => {
  it('falls back to the legacy lists when the native ones fail', async () => {
    const { nc, native } = facade('MacIntel');
    expect((await nc.listWindows())[0]).toMatchObject({ window_id: 501, backing_scale_factor: 2 });
    expect(await nc.listDisplays()).toHaveLength(1);
    expect(native.listWindows).toHaveBeenCalledTimes(1);
  });

  it('uses the native lists when they answer', async () => {
    const { nc, native } = facade('MacIntel');
    const mine = [{ window_id: 7, title: 'X', owner_name: 'Y', width: 1, height: 1, backing_scale_factor: 1 }];
    native.listWindows.mockResolvedValueOnce(mine as never);
    expect(await nc.listWindows()).toBe(mine);
  });

  it('a failed native recording falls back with a warning and the same options', async () => {
    const { nc, native, capture } = facade('MacIntel');
    const options = {
      appId: 'a1',
      explorationId: 'e1',
      bounds: { x: 1, y: 2, width: 3, height: 4 },
      native: { codec: 'h264', keyframeInterval: 2, captureAudio: true },
    };
    await expect(nc.startRecording(options)).resolves.toBe(REC);
    expect(native.startRecording).toHaveBeenCalledWith('a1', 'e1', null, null, null, [1, 2, 3, 4], {
      codec: 'h264',
      bitrate: null,
      fps: null,
      keyframe_interval: 2,
      retina_capture: null,
      capture_cursor: null,
      capture_audio: true,
    });
    expect(warn).toHaveBeenCalledWith('Native recording failed, falling back to screencapture:', 'Command start_native_recording not found');
    expect(capture.startRecording).toHaveBeenCalledWith(options);
  });

  it('a failed native screenshot falls back with a warning', async () => {
    const { nc, native, capture } = facade('MacIntel');
    await nc.captureScreenshot({ explorationId: 'e1', displayId: 1, native: { retinaCapture: true } });
    expect(native.captureScreenshot).toHaveBeenCalledWith(null, 'e1', null, null, 1, null, {
      retina_capture: true,
      capture_cursor: null,
    });
    expect(warn).toHaveBeenCalledWith('Native screenshot failed, falling back to screencapture:', 'Command capture_native_screenshot not found');
    expect(capture.fullscreenScreenshot).toHaveBeenCalledWith(null, 'e1', null);
  });

  it('forceFallback skips the native recorder without a warning', async () => {
    const { nc, native } = facade('MacIntel');
    await nc.startRecording({ forceFallback: true });
    await nc.captureScreenshot({ forceFallback: true });
    expect(native.startRecording).not.toHaveBeenCalled();
    expect(native.captureScreenshot).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    ['a native recording runs', () => Promise.resolve(true), 'native'],
    ['none runs', () => Promise.resolve(false), 'legacy'],
    ['the question fails', () => Promise.reject('Command is_native_recording not found'), 'legacy'],
  ] as const)('stop and cancel follow the running recorder when %s', async (_label, answer, road) => {
    const { nc, native, capture } = facade('MacIntel');
    native.isRecording.mockImplementation(answer as never);
    await nc.stopRecording();
    await nc.cancelRecording();
    const [stop, cancel] =
      road === 'native' ? [native.stopRecording, native.cancelRecording] : [capture.stopRecording, capture.cancelRecording];
    expect(stop).toHaveBeenCalledTimes(1);
    expect(cancel).toHaveBeenCalledTimes(1);
    expect(await nc.isRecording()).toBe(road === 'native');
  });

  it('an empty native recording id asks the legacy recorder', async () => {
    const { nc, native } = facade('MacIntel');
    native.getRecordingId.mockResolvedValueOnce('' as never);
    expect(await nc.getRecordingId()).toBe('legacy-id');
    native.getRecordingId.mockResolvedValueOnce('n1' as never);
    expect(await nc.getRecordingId()).toBe('n1');
  });

  it('permission: availability swallows a failure, the check passes it on', async () => {
    const { nc, native } = facade('MacIntel');
    native.checkPermission.mockRejectedValue('denied');
    expect(await nc.isAvailable()).toBe(false);
    await expect(nc.checkPermission()).rejects.toBe('denied');
  });
});
