// The update cycle: idle -> checking -> available (or idle) -> downloading ->
// ready -> restart, with "error" reachable from every step.
import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import { appVersion, checkUpdate, relaunch, type DownloadEvent } from '@/lib/plugins';

export type UpdaterStatus = 'idle' | 'checking' | 'available' | 'downloading' | 'ready' | 'error';

export interface UpdateInfo {
  version: string;
  currentVersion: string;
  releaseNotes?: string;
  releaseDate?: string;
}

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
  percent: number;
}

interface UpdaterData {
  status: UpdaterStatus;
  updateInfo: UpdateInfo | null;
  progress: UpdateProgress | null;
  error: string | null;
  dismissed: boolean;
  lastChecked: number | null;
}

export interface UpdaterState extends UpdaterData {
  checkForUpdates: () => Promise<void>;
  downloadUpdate: () => Promise<void>;
  installAndRestart: () => Promise<void>;
  dismiss: () => void;
  showNotification: () => void;
  reset: () => void;
  setError: (error: string) => void;
  clearError: () => void;
}

const initial: UpdaterData = {
  status: 'idle',
  updateInfo: null,
  progress: null,
  error: null,
  dismissed: false,
  lastChecked: null,
};

// The shell rejects with plain texts, which say little to the user; those
// get the fixed sentence instead.
function failureText(e: unknown, fallback: string): string {
  return e instanceof Error ? e.message : fallback;
}

// Progress after one download event; percent stays 0 while the size is unknown.
export function applyDownloadEvent(progress: UpdateProgress | null, event: DownloadEvent): UpdateProgress {
  const p = progress ?? { downloaded: 0, total: null, percent: 0 };
  switch (event.event) {
    case 'Started':
      return { downloaded: 0, total: event.data?.contentLength ?? null, percent: 0 };
    case 'Progress': {
      const downloaded = p.downloaded + (event.data?.chunkLength ?? 0);
      const percent =
        p.total != null && p.total > 0 ? Math.min(100, Math.round((downloaded / p.total) * 100)) : p.percent;
      return { downloaded, total: p.total, percent };
    }
    case 'Finished':
      return { ...p, percent: 100 };
    default:
      return p;
  }
}

export const useUpdaterStore = create<UpdaterState>()(
  immer((set, get) => ({
    ...initial,

    checkForUpdates: async () => {
      const { status } = get();
      if (status === 'checking' || status === 'downloading') return;
      set((s) => {
        s.status = 'checking';
        s.error = null;
      });
      try {
        const currentVersion = await appVersion();
        const update = await checkUpdate();
        set((s) => {
          s.lastChecked = Date.now();
          if (update) {
            s.status = 'available';
            s.updateInfo = {
              version: update.version,
              currentVersion,
              releaseNotes: update.body ?? undefined,
              releaseDate: update.date ?? undefined,
            };
            s.dismissed = false;
          } else {
            s.status = 'idle';
            s.updateInfo = null;
          }
        });
      } catch (e) {
        console.error('Failed to check for updates:', e);
        set((s) => {
          s.status = 'error';
          s.error = failureText(e, 'Failed to check for updates');
        });
      }
    },

    downloadUpdate: async () => {
      if (get().status !== 'available') return;
      set((s) => {
        s.status = 'downloading';
        s.progress = { downloaded: 0, total: null, percent: 0 };
        s.error = null;
      });
      try {
        const update = await checkUpdate();
        if (!update) throw new Error('Update no longer available');
        await update.downloadAndInstall((event) => {
          set((s) => {
            s.progress = applyDownloadEvent(s.progress, event);
            if (event.event === 'Finished') s.status = 'ready';
          });
        });
        set((s) => {
          s.status = 'ready';
        });
      } catch (e) {
        console.error('Failed to download update:', e);
        set((s) => {
          s.status = 'error';
          s.error = failureText(e, 'Failed to download update');
          s.progress = null;
        });
      }
    },

    installAndRestart: async () => {
      if (get().status !== 'ready') return;
      try {
        await relaunch();
      } catch (e) {
        console.error('Failed to restart app:', e);
        set((s) => {
          s.status = 'error';
          s.error = failureText(e, 'Failed to restart application');
        });
      }
    },

    dismiss: () =>
      set((s) => {
        s.dismissed = true;
      }),

    showNotification: () =>
      set((s) => {
        s.dismissed = false;
      }),

    reset: () => set(() => ({ ...initial })),

    setError: (error) =>
      set((s) => {
        s.status = 'error';
        s.error = error;
      }),

    clearError: () =>
      set((s) => {
        s.error = null;
        if (s.status === 'error') s.status = s.updateInfo ? 'available' : 'idle';
      }),
  })),
);
