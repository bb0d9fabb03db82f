// Follows the video exports that the back end renders in the background,
// from "export-started" to "export-complete", and tells the desktop when
// one ends.
import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import {
  isPermissionGranted,
  listenEvent,
  requestPermission,
  sendNotification,
  type Unlisten,
} from '@/lib/plugins';
import {
  applyExportComplete,
  applyExportProgress,
  applyExportStarted,
  exportNotification,
  type ExportCompletePayload,
  type ExportProgressPayload,
  type ExportRecord,
  type ExportStartedPayload,
} from './exportEvents';

export type {
  ExportCompletePayload,
  ExportProgressPayload,
  ExportRecord,
  ExportStartedPayload,
  ExportStatus,
} from './exportEvents';

export interface ExportStoreState {
  exports: Record<string, ExportRecord>;
  activeExportId: string | null;
  listeners: Unlisten[];
  initialized: boolean;
  init: () => Promise<void>;
  cleanup: () => void;
  clearCompleted: () => void;
  clearExport: (id: string) => void;
}

// Asks for permission when it is not granted yet; only "granted" lets the
// notification through. The export record is final whatever happens here.
export async function notifyExportEnd(p: ExportCompletePayload): Promise<void> {
  try {
    let granted = await isPermissionGranted();
    if (!granted) granted = (await requestPermission()) === 'granted';
    if (!granted) return;
    await sendNotification(exportNotification(p));
  } catch (e) {
    console.error('Failed to send notification:', e);
  }
}

function stopAll(listeners: Unlisten[]): void {
  for (const stop of listeners) {
    // Unlistening can only fail once the bridge is gone, and then nothing is delivered anyway.
    try {
      const done: unknown = stop();
      if (done instanceof Promise) done.catch(() => undefined);
    } catch {
      // see above
    }
  }
}

export const useExportStore = create<ExportStoreState>()(
  immer((set, get) => {
    // One subscription attempt at a time: a second `init` while the first is
    // still subscribing gets the same promise instead of subscribing again.
    let pending: Promise<void> | null = null;
    // Bumped by `cleanup`, so an attempt that it overtook drops what it got.
    let generation = 0;

    const subscriptions: Array<[string, (payload: never) => void]> = [
      ['export-started', (p: ExportStartedPayload) => set((s) => applyExportStarted(s, p, Date.now()))],
      ['export-progress', (p: ExportProgressPayload) => set((s) => applyExportProgress(s, p))],
      [
        'export-complete',
        (p: ExportCompletePayload) => {
          set((s) => applyExportComplete(s, p, Date.now()));
          void notifyExportEnd(p);
        },
      ],
    ];

    async function subscribe(mine: number): Promise<void> {
      const got: Unlisten[] = [];
      try {
        for (const [event, handler] of subscriptions) {
          got.push(await listenEvent<never>(event, (e) => handler(e.payload)));
          if (generation !== mine) {
            stopAll(got);
            return;
          }
        }
      } catch (e) {
        stopAll(got);
        throw e;
      }
      set((s) => {
        s.listeners = got;
        s.initialized = true;
      });
    }

    return {
      exports: {},
      activeExportId: null,
      listeners: [],
      initialized: false,

      init: () => {
        if (get().initialized) return Promise.resolve();
        if (pending) return pending;
        const mine = ++generation;
        const attempt = subscribe(mine).finally(() => {
          if (pending === attempt) pending = null;
        });
        pending = attempt;
        return attempt;
      },

      cleanup: () => {
        generation++;
        pending = null;
        stopAll(get().listeners);
        set((s) => {
          s.listeners = [];
          s.initialized = false;
        });
      },

      clearCompleted: () =>
        set((s) => {
          for (const [id, rec] of Object.entries(s.exports)) {
            if (rec.status === 'complete' || rec.status === 'error') delete s.exports[id];
          }
        }),

      clearExport: (id) =>
        set((s) => {
          delete s.exports[id];
          if (s.activeExportId === id) s.activeExportId = null;
        }),
    };
  }),
);
