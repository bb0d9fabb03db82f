// How the back end's export events become export records. Plain functions on
// an immer draft (or any mutable state), so they run without the bridge.

export type ExportStatus = 'pending' | 'encoding' | 'complete' | 'error';

export interface ExportRecord {
  id: string;
  status: ExportStatus;
  outputPath: string;
  totalFrames: number;
  durationMs: number;
  progress: number;
  currentFrame: number;
  fps: number;
  elapsedSecs: number;
  estimatedRemainingSecs: number | null;
  error: string | null;
  startedAt: number;
  completedAt: number | null;
}

export interface ExportStartedPayload {
  export_id: string;
  output_path: string;
  total_frames: number;
  duration_ms: number;
}

export interface ExportProgressPayload {
  export_id: string;
  percent: number;
  stage: string;
  current_frame: number;
  total_frames: number;
  fps: number;
  elapsed_secs: number;
  estimated_remaining_secs: number | null;
}

export interface ExportCompletePayload {
  export_id: string;
  success: boolean;
  output_path: string | null;
  error: string | null;
}

export interface ExportEventsState {
  // Keyed by export id, in the order the exports started.
  exports: Record<string, ExportRecord>;
  activeExportId: string | null;
}

// A value that is not a finite number keeps what the record had, so a
// malformed event never leaves a record that cannot be drawn.
function num(value: unknown, previous: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : previous;
}

function numOrNull(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export function applyExportStarted(state: ExportEventsState, p: ExportStartedPayload, now: number): void {
  const id = p.export_id;
  // A restarted id counts as started now: it moves to the end.
  delete state.exports[id];
  state.exports[id] = {
    id,
    status: 'pending',
    outputPath: typeof p.output_path === 'string' ? p.output_path : '',
    totalFrames: num(p.total_frames, 0),
    durationMs: num(p.duration_ms, 0),
    progress: 0,
    currentFrame: 0,
    fps: 0,
    elapsedSecs: 0,
    estimatedRemainingSecs: null,
    error: null,
    startedAt: now,
    completedAt: null,
  };
  state.activeExportId = id;
}

export function applyExportProgress(state: ExportEventsState, p: ExportProgressPayload): void {
  const rec = state.exports[p.export_id];
  if (!rec) return;
  rec.status = 'encoding';
  rec.progress = num(p.percent, rec.progress);
  rec.currentFrame = num(p.current_frame, rec.currentFrame);
  rec.totalFrames = num(p.total_frames, rec.totalFrames);
  rec.fps = num(p.fps, rec.fps);
  rec.elapsedSecs = num(p.elapsed_secs, rec.elapsedSecs);
  rec.estimatedRemainingSecs = numOrNull(p.estimated_remaining_secs);
}

export function applyExportComplete(state: ExportEventsState, p: ExportCompletePayload, now: number): void {
  const rec = state.exports[p.export_id];
  if (rec) {
    rec.status = p.success ? 'complete' : 'error';
    if (p.success) rec.progress = 100;
    rec.error = p.error ?? null;
    rec.completedAt = now;
    if (p.output_path != null) rec.outputPath = p.output_path;
  }
  if (state.activeExportId === p.export_id) state.activeExportId = null;
}

// The desktop notification sent when an export ends.
export function exportNotification(p: ExportCompletePayload): { title: string; body: string } {
  if (p.success) return { title: 'Export Complete', body: 'Your video has been exported successfully.' };
  return { title: 'Export Failed', body: p.error || 'An error occurred during export.' };
}
