// Readable sizes and durations of the overlays; no locale involved.

const SIZE_UNITS = ['B', 'KB', 'MB', 'GB'];

// 0 -> "0 B", 1536 -> "1.5 KB", 1048576 -> "1 MB".
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  const i = Math.min(SIZE_UNITS.length - 1, Math.max(0, Math.floor(Math.log(bytes) / Math.log(1024))));
  const value = Math.round((bytes / 1024 ** i) * 10) / 10;
  return `${value} ${SIZE_UNITS[i]}`;
}

const two = (n: number) => String(n).padStart(2, '0');

// Whole seconds as m:ss, or h:mm:ss from one hour on.
export function formatDuration(seconds: number): string {
  const total = Number.isFinite(seconds) && seconds > 0 ? Math.floor(seconds) : 0;
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = total % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

// The last component of a path, whichever slash separates it.
export function fileName(path: string | null | undefined): string {
  const parts = (path ?? '').split(/[\\/]/);
  return parts[parts.length - 1] || 'Export';
}
