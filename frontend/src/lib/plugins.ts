// The shell plug-ins the page calls outside the command client: the app's
// version, the updater, the process relaunch, desktop notifications and the
// event channel. Every failure arrives as the shell's error text (a string).
import { invoke, listen, type KorvaEvent, type Unlisten } from '@/bridge';

export type { KorvaEvent, Unlisten };

export function appVersion(): Promise<string> {
  return invoke<string>('plugin:app|version');
}

// What the updater reports while it downloads a release.
export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export interface Update {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  // Downloads the release, checks its signature and installs it; resolves
  // once the shell is done, rejects with its text otherwise.
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
}

interface UpdateAnswer {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

// Each download listens on a name of its own, so two downloads never hear
// each other's progress.
function downloadEventName(rid: number): string {
  const nonce = Math.random().toString(36).slice(2, 10);
  return `updater-download-${rid}-${Date.now()}-${nonce}`;
}

async function downloadAndInstall(rid: number, onEvent?: (event: DownloadEvent) => void): Promise<void> {
  if (!onEvent) {
    await invoke<null>('plugin:updater|download_and_install', { rid });
    return;
  }
  const name = downloadEventName(rid);
  const stop = await listen<DownloadEvent>(name, (e) => onEvent(e.payload));
  try {
    await invoke<null>('plugin:updater|download_and_install', { rid, onEvent: name });
  } finally {
    void Promise.resolve(stop()).catch(() => undefined); // the listener is gone either way
  }
}

// Null when no newer release exists.
export async function checkUpdate(): Promise<Update | null> {
  const answer = await invoke<UpdateAnswer | null>('plugin:updater|check');
  if (!answer) return null;
  return {
    version: answer.version,
    currentVersion: answer.currentVersion,
    date: answer.date ?? null,
    body: answer.body ?? null,
    downloadAndInstall: (onEvent) => downloadAndInstall(answer.rid, onEvent),
  };
}

// Relaunches the application. Window main has no grant for it, so the shell
// refuses with its permission text.
export function relaunch(): Promise<void> {
  return invoke<void>('plugin:process|restart');
}

export function isPermissionGranted(): Promise<boolean> {
  return invoke<boolean>('plugin:notification|is_permission_granted');
}

// "granted", "denied" or "default".
export function requestPermission(): Promise<string> {
  return invoke<string>('plugin:notification|request_permission');
}

export interface NotificationOptions {
  title: string;
  body?: string;
}

export function sendNotification(options: NotificationOptions): Promise<void> {
  return invoke<void>('plugin:notification|notify', { options: { ...options } });
}

export function listenEvent<T>(event: string, handler: (e: KorvaEvent<T>) => void): Promise<Unlisten> {
  return listen<T>(event, handler);
}
