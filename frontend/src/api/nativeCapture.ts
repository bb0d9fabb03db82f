// Capture through the system's native recorder where there is one (macOS),
// else, or whenever a native call fails, through the screen-capture tools of
// the `capture` commands. The commands are handed in so the facade has no
// runtime tie to the client module that builds it.
import type {
  Bounds,
  CaptureCommands,
  NativeCommands,
  NativeRecordingOptions,
  NativeRegion,
  NativeScreenshotOptions,
  NativeDisplayInfo,
  NativeWindowInfo,
  Recording,
  Screenshot,
  StartRecordingOptions,
} from './commandClient';

export interface NativeRecordingPreferences {
  codec?: string | null;
  bitrate?: number | null;
  fps?: number | null;
  keyframeInterval?: number | null;
  retinaCapture?: boolean | null;
  captureCursor?: boolean | null;
  captureAudio?: boolean | null;
}

export interface FacadeRecordingOptions extends StartRecordingOptions {
  /** Skip the native recorder even where it exists. */
  forceFallback?: boolean;
  native?: NativeRecordingPreferences | null;
}

export interface FacadeScreenshotOptions {
  appId?: string | null;
  explorationId?: string | null;
  title?: string | null;
  windowId?: number | null;
  displayId?: number | null;
  region?: Bounds | null;
  forceFallback?: boolean;
  native?: Pick<NativeRecordingPreferences, 'retinaCapture' | 'captureCursor'> | null;
}

export interface NativeCapture {
  isAvailable(): Promise<boolean>;
  checkPermission(): Promise<boolean>;
  requestPermission(): Promise<unknown>;
  listWindows(): Promise<NativeWindowInfo[]>;
  listDisplays(): Promise<NativeDisplayInfo[]>;
  startRecording(options?: FacadeRecordingOptions): Promise<Recording>;
  stopRecording(): Promise<Recording>;
  cancelRecording(): Promise<null>;
  isRecording(): Promise<boolean>;
  getRecordingId(): Promise<string | null>;
  getRecordingDuration(): Promise<number>;
  captureScreenshot(options?: FacadeScreenshotOptions): Promise<Screenshot>;
}

// The legacy tools report no pixel density; the native recorder's default
// of 2 keeps region maths the same on both roads.
const FALLBACK_SCALE = 2;

function region(b: Bounds | null | undefined): NativeRegion | null {
  return b ? [b.x, b.y, b.width, b.height] : null;
}

function recordingOptions(p: NativeRecordingPreferences | null | undefined): NativeRecordingOptions | null {
  if (!p) return null;
  return {
    codec: p.codec ?? null,
    bitrate: p.bitrate ?? null,
    fps: p.fps ?? null,
    keyframe_interval: p.keyframeInterval ?? null,
    retina_capture: p.retinaCapture ?? null,
    capture_cursor: p.captureCursor ?? null,
    capture_audio: p.captureAudio ?? null,
  };
}

function screenshotOptions(p: FacadeScreenshotOptions['native']): NativeScreenshotOptions | null {
  if (!p) return null;
  return { retina_capture: p.retinaCapture ?? null, capture_cursor: p.captureCursor ?? null };
}

// A native call that fails counts as "no": the fallback takes over.
async function nativeYes(ask: () => Promise<boolean>): Promise<boolean> {
  try {
    return (await ask()) === true;
  } catch {
    return false;
  }
}

export function createNativeCapture(
  capture: CaptureCommands,
  native: NativeCommands,
  platform: () => string = () => (typeof navigator === 'undefined' ? '' : navigator.platform),
): NativeCapture {
  let mac: boolean | undefined;
  // The shell has no operating-system plug-in here, so the web view's
  // platform string decides, once per page.
  const isMacPlatform = (): boolean => (mac ??= platform().toLowerCase().includes('mac'));

  async function legacyWindows(): Promise<NativeWindowInfo[]> {
    const windows = await capture.listWindows();
    return windows.map((w) => ({
      window_id: w.window_id ?? w.id,
      title: w.name,
      owner_name: w.owner,
      x: w.bounds?.x ?? 0,
      y: w.bounds?.y ?? 0,
      width: w.bounds?.width ?? 0,
      height: w.bounds?.height ?? 0,
      backing_scale_factor: FALLBACK_SCALE,
    }));
  }

  async function legacyDisplays(): Promise<NativeDisplayInfo[]> {
    const displays = await capture.listDisplays();
    return displays.map((d) => ({
      display_id: d.id,
      name: d.name,
      width: d.width,
      height: d.height,
      backing_scale_factor: FALLBACK_SCALE,
      is_main: d.is_main,
    }));
  }

  async function legacyScreenshot(o: FacadeScreenshotOptions): Promise<Screenshot> {
    const appId = o.appId ?? null;
    const testId = o.explorationId ?? null;
    const title = o.title ?? null;
    if (o.windowId != null) {
      const windows = await capture.listWindows();
      const w = windows.find((x) => x.window_id === o.windowId || x.id === o.windowId);
      // A window the system lists without an id of its own cannot be captured
      // by id; the capture below lets the user pick it instead.
      if (w && w.window_id != null) {
        return capture.windowScreenshot(appId, testId, title, w.owner, w.name, w.window_id);
      }
    }
    if (o.displayId != null || o.region) return capture.fullscreenScreenshot(appId, testId, title);
    return capture.screenshot(appId, testId, title);
  }

  return {
    async isAvailable() {
      if (!isMacPlatform()) return false;
      return nativeYes(() => native.checkPermission());
    },

    async checkPermission() {
      if (!isMacPlatform()) return true;
      return native.checkPermission();
    },

    async requestPermission() {
      if (!isMacPlatform()) return undefined;
      return native.requestPermission();
    },

    async listWindows() {
      if (isMacPlatform()) {
        try {
          return await native.listWindows();
        } catch {
          // The legacy list below is the answer on every build without a native recorder.
        }
      }
      return legacyWindows();
    },

    async listDisplays() {
      if (isMacPlatform()) {
        try {
          return await native.listDisplays();
        } catch {
          // As for windows: the legacy list answers instead.
        }
      }
      return legacyDisplays();
    },

    async startRecording(options = {}) {
      if (isMacPlatform() && !options.forceFallback) {
        try {
          return await native.startRecording(
            options.appId ?? null,
            options.explorationId ?? options.testId ?? null,
            options.name ?? null,
            options.windowId ?? null,
            options.displayId ?? null,
            region(options.bounds),
            recordingOptions(options.native),
          );
        } catch (e) {
          console.warn('Native recording failed, falling back to screencapture:', e);
        }
      }
      return capture.startRecording(options);
    },

    async stopRecording() {
      if (isMacPlatform() && (await nativeYes(() => native.isRecording()))) return native.stopRecording();
      return capture.stopRecording();
    },

    async cancelRecording() {
      if (isMacPlatform() && (await nativeYes(() => native.isRecording()))) return native.cancelRecording();
      return capture.cancelRecording();
    },

    async isRecording() {
      if (isMacPlatform() && (await nativeYes(() => native.isRecording()))) return true;
      return capture.isRecording();
    },

    async getRecordingId() {
      if (isMacPlatform()) {
        try {
          const id = await native.getRecordingId();
          if (id) return id;
        } catch {
          // No native recording: ask the legacy recorder.
        }
      }
      return capture.getCurrentRecordingId();
    },

    async getRecordingDuration() {
      if (!isMacPlatform()) return 0;
      try {
        return await native.getRecordingDuration();
      } catch {
        return 0;
      }
    },

    async captureScreenshot(options = {}) {
      if (isMacPlatform() && !options.forceFallback) {
        try {
          return await native.captureScreenshot(
            options.appId ?? null,
            options.explorationId ?? null,
            options.title ?? null,
            options.windowId ?? null,
            options.displayId ?? null,
            region(options.region),
            screenshotOptions(options.native),
          );
        } catch (e) {
          console.warn('Native screenshot failed, falling back to screencapture:', e);
        }
      }
      return legacyScreenshot(options);
    },
  };
}
