import { useEffect, useState } from 'react';
import { X } from 'lucide-react';
import { MascotBadge, type MascotAnimation } from '@/components/mascot';
import { cn } from '@/lib/utils';
import { useExportStore, type ExportRecord } from '@/stores/exportStore';
import { fileName, formatDuration } from './format';
import { OverlaySlot } from './OverlayStack';

// Finished exports beyond these stay in the store but are not listed.
const SHOWN_FINISHED = 3;

const isActive = (e: ExportRecord) => e.status === 'pending' || e.status === 'encoding';
const isFinished = (e: ExportRecord) => e.status === 'complete' || e.status === 'error';

function animationOf(e: ExportRecord): MascotAnimation {
  if (e.status === 'complete') return 'celebrate';
  if (e.status === 'error') return 'sad';
  return 'work';
}

function collapsedText(e: ExportRecord): string {
  if (e.status === 'complete') return 'Done!';
  if (e.status === 'error') return 'Failed';
  return `${Math.round(e.progress)}%`;
}

function ExportRow({ entry }: { entry: ExportRecord }) {
  const active = isActive(entry);
  return (
    <li data-testid="export-row" data-status={entry.status} className="flex items-start gap-2 py-2">
      <MascotBadge animation={animationOf(entry)} size={16} className="mt-0.5" />
      <div className="min-w-0 flex-1">
        <p className="m-0 truncate text-[length:var(--text-sm)] font-medium" title={entry.outputPath}>
          {fileName(entry.outputPath)}
        </p>
        {active && (
          <>
            <div className="mt-1.5 h-1 w-full bg-[var(--surface-secondary)]">
              <div
                className="h-full bg-[var(--accent)] transition-[width]"
                style={{ width: `${Math.min(100, Math.max(0, entry.progress))}%` }}
              />
            </div>
            <div className="mt-1 flex justify-between font-[family-name:var(--font-mono)] text-[length:var(--text-caption)] text-[var(--text-tertiary)]">
              <span>{entry.progress.toFixed(1)}%</span>
              <span>
                {entry.estimatedRemainingSecs != null
                  ? formatDuration(entry.estimatedRemainingSecs) + ' remaining'
                  : 'Calculating...'}
              </span>
            </div>
          </>
        )}
        {entry.status === 'complete' && (
          <p className="m-0 mt-0.5 text-[length:var(--text-caption)] text-[var(--text-secondary)]">
            {'Completed in ' + formatDuration(entry.elapsedSecs)}
          </p>
        )}
        {entry.status === 'error' && (
          <p className="m-0 mt-0.5 line-clamp-2 text-[length:var(--text-caption)] text-[var(--status-error,var(--accent-error))]">
            {entry.error || 'Export failed'}
          </p>
        )}
      </div>
    </li>
  );
}

export function ExportIndicator() {
  const exports = useExportStore((s) => s.exports);
  const [expanded, setExpanded] = useState(false);

  useEffect(() => {
    useExportStore
      .getState()
      .init()
      .catch((e) => console.error('Failed to listen for export events:', e));
    return () => useExportStore.getState().cleanup();
  }, []);

  const all = Object.values(exports);
  const active = all.filter(isActive);
  const finished = all.filter(isFinished).slice(0, SHOWN_FINISHED);

  // A running export opens the panel by itself; only its close button shuts it.
  useEffect(() => {
    if (active.length > 0) setExpanded(true);
  }, [active.length]);

  if (all.length === 0) return null;

  if (!expanded) {
    const lead = active[0] ?? finished[0] ?? all[0];
    return (
      <OverlaySlot order={2}>
        <button
          type="button"
          data-testid="export-indicator"
          onClick={() => setExpanded(true)}
          className={cn(
            'btn-animated flex cursor-pointer items-center gap-2 border border-[var(--border-default)] bg-[var(--surface-elevated)]',
            'px-3 py-1.5 text-[length:var(--text-sm)] font-medium text-[var(--text-primary)] shadow-[var(--shadow-md)]',
          )}
        >
          <MascotBadge animation={animationOf(lead)} size={18} />
          <span>{collapsedText(lead)}</span>
        </button>
      </OverlaySlot>
    );
  }

  return (
    <OverlaySlot order={2}>
      <section
        data-testid="export-panel"
        aria-label="Exports"
        className="w-[320px] border border-[var(--border-default)] bg-[var(--surface-elevated)] text-[var(--text-primary)] shadow-[var(--shadow-lg)]"
      >
        <header className="flex items-center justify-between border-b border-[var(--border-default)] px-3 py-2">
          <h2 className="m-0 text-[length:var(--text-sm)] font-semibold">Exports</h2>
          <button
            type="button"
            aria-label="Close"
            onClick={() => setExpanded(false)}
            className="cursor-pointer p-1 text-[var(--text-tertiary)] hover:text-[var(--text-primary)]"
          >
            <X size={14} />
          </button>
        </header>
        <ul className="m-0 max-h-[320px] list-none divide-y divide-[var(--border-subtle,var(--border-default))] overflow-y-auto px-3 py-0">
          {active.map((e) => (
            <ExportRow key={e.id} entry={e} />
          ))}
          {finished.map((e) => (
            <ExportRow key={e.id} entry={e} />
          ))}
        </ul>
        {finished.length > 0 && (
          <div className="border-t border-[var(--border-default)] px-3 py-2 text-right">
            <button
              type="button"
              onClick={() => useExportStore.getState().clearCompleted()}
              className="cursor-pointer text-[length:var(--text-caption)] text-[var(--text-secondary)] hover:text-[var(--text-primary)]"
            >
              Clear completed
            </button>
          </div>
        )}
      </section>
    </OverlaySlot>
  );
}
