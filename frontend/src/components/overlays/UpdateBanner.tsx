import { useEffect, type ReactNode } from 'react';
import { Loader2, X } from 'lucide-react';
import { useShallow } from 'zustand/react/shallow';
import { Button } from '@/components/ui/Button';
import { MascotBadge, type MascotAnimation } from '@/components/mascot';
import { useUpdaterStore, type UpdaterStatus } from '@/stores/updaterStore';
import { formatBytes } from './format';
import { OverlaySlot } from './OverlayStack';

export const FIRST_CHECK_DELAY_MS = 5_000;
export const CHECK_INTERVAL_MS = 14_400_000;

const MAIN_CARD: Partial<Record<UpdaterStatus, { animation: MascotAnimation; title: string }>> = {
  available: { animation: 'wave', title: 'Update Available' },
  downloading: { animation: 'work', title: 'Downloading Update' },
  ready: { animation: 'celebrate', title: 'Ready to Restart' },
};

function Card({ children, onDismiss }: { children: ReactNode; onDismiss: () => void }) {
  return (
    <div
      data-testid="update-banner"
      className="card-animated relative w-[320px] border border-[var(--border-default)] bg-[var(--surface-elevated)] p-4 text-[var(--text-primary)] shadow-[var(--shadow-lg)]"
    >
      <button
        type="button"
        aria-label="Dismiss"
        title="Dismiss"
        onClick={onDismiss}
        className="absolute top-2 right-2 cursor-pointer p-1 text-[var(--text-tertiary)] hover:text-[var(--text-primary)]"
      >
        <X size={14} />
      </button>
      {children}
    </div>
  );
}

export function UpdateBanner() {
  const { status, updateInfo, progress, error, dismissed } = useUpdaterStore(
    useShallow((s) => ({
      status: s.status,
      updateInfo: s.updateInfo,
      progress: s.progress,
      error: s.error,
      dismissed: s.dismissed,
    })),
  );
  const { downloadUpdate, installAndRestart, dismiss, clearError, checkForUpdates } = useUpdaterStore.getState();

  useEffect(() => {
    const check = () => void useUpdaterStore.getState().checkForUpdates();
    const first = setTimeout(check, FIRST_CHECK_DELAY_MS);
    const periodic = setInterval(check, CHECK_INTERVAL_MS);
    return () => {
      clearTimeout(first);
      clearInterval(periodic);
    };
  }, []);

  if (dismissed) return null;

  if (status === 'error') {
    if (!error) return null;
    return (
      <OverlaySlot order={1}>
        <Card onDismiss={dismiss}>
          <div className="flex items-start gap-3 pr-5">
            <MascotBadge animation="sad" size={20} className="mt-0.5" />
            <div className="min-w-0 flex-1">
              <p className="m-0 font-medium leading-[var(--leading-snug)]">Update Failed</p>
              <p className="m-0 mt-1 line-clamp-2 text-[length:var(--text-sm)] leading-[var(--leading-snug)] text-[var(--text-secondary)]">
                {error}
              </p>
              <div className="mt-3 flex gap-2">
                <Button
                  size="sm"
                  onClick={() => {
                    clearError();
                    void checkForUpdates();
                  }}
                >
                  Try Again
                </Button>
                <Button size="sm" variant="ghost" onClick={dismiss}>
                  Dismiss
                </Button>
              </div>
            </div>
          </div>
        </Card>
      </OverlaySlot>
    );
  }

  const card = MAIN_CARD[status];
  if (!card) return null;
  const version = updateInfo?.version || 'Unknown';

  return (
    <OverlaySlot order={1}>
      <Card onDismiss={dismiss}>
        <div className="flex items-start gap-3 pr-5">
          <MascotBadge animation={card.animation} size={20} className="mt-0.5" />
          <div className="min-w-0 flex-1">
            <p className="m-0 font-medium leading-[var(--leading-snug)]">{card.title}</p>
            <p className="m-0 mt-1 text-[length:var(--text-sm)] leading-[var(--leading-snug)] text-[var(--text-secondary)]">
              {status === 'available' && `Version ${version} is ready to download`}
              {status === 'downloading' && 'Please wait while the update downloads...'}
              {status === 'ready' && 'Restart the app to apply the update'}
            </p>

            {status === 'downloading' && progress && (
              <div className="mt-3" data-testid="update-progress">
                <div className="h-1.5 w-full bg-[var(--surface-secondary)]">
                  <div className="h-full bg-[var(--accent)] transition-[width]" style={{ width: `${progress.percent}%` }} />
                </div>
                <div className="mt-1 flex justify-between font-[family-name:var(--font-mono)] text-[length:var(--text-caption)] text-[var(--text-tertiary)]">
                  <span>{progress.percent}%</span>
                  {progress.total != null && (
                    <span>
                      {formatBytes(progress.downloaded)} / {formatBytes(progress.total)}
                    </span>
                  )}
                </div>
              </div>
            )}

            <div className="mt-3 flex gap-2">
              {status === 'available' && (
                <Button size="sm" onClick={() => void downloadUpdate()}>
                  Download Update
                </Button>
              )}
              {status === 'downloading' && (
                <Button size="sm" disabled>
                  <Loader2 size={14} className="animate-spin" aria-hidden="true" />
                  Downloading...
                </Button>
              )}
              {status === 'ready' && (
                <Button size="sm" onClick={() => void installAndRestart()}>
                  Restart Now
                </Button>
              )}
              {status !== 'downloading' && (
                <Button size="sm" variant="ghost" onClick={dismiss}>
                  Later
                </Button>
              )}
            </div>

            {status === 'available' && updateInfo && (
              <p className="m-0 mt-2 font-[family-name:var(--font-mono)] text-[length:var(--text-caption)] text-[var(--text-tertiary)]">
                {updateInfo.currentVersion + ' → ' + updateInfo.version}
              </p>
            )}
          </div>
        </div>
      </Card>
    </OverlaySlot>
  );
}
