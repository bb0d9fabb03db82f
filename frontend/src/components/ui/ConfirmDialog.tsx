import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import * as Dialog from '@radix-ui/react-dialog';
import { AlertTriangle, Trash2, X } from 'lucide-react';
import { Button } from './Button';
import { cn } from '@/lib/utils';

export interface ConfirmRequest {
  title: string;
  description?: string;
  confirmLabel?: string;
  cancelLabel?: string;
  variant?: 'destructive';
  icon?: ReactNode;
}

export interface ConfirmContextValue {
  // True when the confirm button is pressed; false for cancel, close,
  // Escape or a click on the backdrop.
  confirm: (request: ConfirmRequest) => Promise<boolean>;
}

const ConfirmContext = createContext<ConfirmContextValue | null>(null);

export function ConfirmDialogProvider({ children }: { children: ReactNode }) {
  const [request, setRequest] = useState<ConfirmRequest | null>(null);
  const resolver = useRef<((answer: boolean) => void) | null>(null);

  const settle = useCallback((answer: boolean) => {
    const resolve = resolver.current;
    resolver.current = null;
    setRequest(null);
    resolve?.(answer);
  }, []);

  const confirm = useCallback((next: ConfirmRequest) => {
    // One question at a time: a newer one answers the older with "no"
    // rather than leaving its caller waiting for ever.
    resolver.current?.(false);
    setRequest(next);
    return new Promise<boolean>((resolve) => {
      resolver.current = resolve;
    });
  }, []);

  const value = useMemo(() => ({ confirm }), [confirm]);

  return (
    <ConfirmContext.Provider value={value}>
      {children}
      <ConfirmDialogView request={request} onAnswer={settle} />
    </ConfirmContext.Provider>
  );
}

export function useConfirm(): ConfirmContextValue {
  const ctx = useContext(ConfirmContext);
  if (!ctx) throw new Error('useConfirm must be used within a ConfirmDialogProvider');
  return ctx;
}

function ConfirmDialogView({ request, onAnswer }: { request: ConfirmRequest | null; onAnswer: (answer: boolean) => void }) {
  const destructive = request?.variant === 'destructive';
  const icon =
    request?.icon ??
    (destructive ? (
      <span className="flex h-10 w-10 items-center justify-center bg-[var(--status-error-bg)] text-[var(--accent-error)]">
        <Trash2 size={20} aria-hidden="true" />
      </span>
    ) : (
      <span className="flex h-10 w-10 items-center justify-center bg-[var(--status-warning-bg)] text-[var(--accent-warning)]">
        <AlertTriangle size={20} aria-hidden="true" />
      </span>
    ));
  return (
    <Dialog.Root
      open={request !== null}
      onOpenChange={(open) => {
        if (!open) onAnswer(false);
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay data-testid="confirm-backdrop" className="fixed inset-0 z-[var(--z-modal)] bg-black/60" />
        <Dialog.Content
          data-testid="confirm-dialog"
          // Without a description the dialog is described by nothing.
          {...(request?.description ? {} : { 'aria-describedby': undefined })}
          className={cn(
            'fixed top-1/2 left-1/2 z-[var(--z-modal)] w-[calc(100%-2rem)] max-w-[28rem] -translate-x-1/2 -translate-y-1/2',
            'border border-[var(--border-default)] bg-[var(--surface-elevated)] p-5 text-[var(--text-primary)] shadow-[var(--shadow-xl)]',
          )}
        >
          {request && (
            <>
              <div className="flex items-start gap-4">
                <div className="shrink-0">{icon}</div>
                <div className="min-w-0 flex-1">
                  <Dialog.Title className="m-0 text-[length:var(--text-heading-sm)] font-semibold leading-[var(--leading-heading)]">
                    {request.title}
                  </Dialog.Title>
                  {request.description ? (
                    <Dialog.Description className="m-0 mt-1 text-[length:var(--text-body-sm)] leading-[var(--leading-snug)] text-[var(--text-secondary)]">
                      {request.description}
                    </Dialog.Description>
                  ) : null}
                </div>
                <Dialog.Close asChild>
                  <button
                    type="button"
                    aria-label="Close"
                    className="-mt-1 -mr-1 shrink-0 cursor-pointer p-1 text-[var(--text-tertiary)] hover:text-[var(--text-primary)]"
                  >
                    <X size={16} />
                  </button>
                </Dialog.Close>
              </div>
              <div className="mt-5 flex justify-end gap-2">
                <Button variant="secondary" onClick={() => onAnswer(false)}>
                  {request.cancelLabel ?? 'Cancel'}
                </Button>
                <Button
                  data-variant={destructive ? 'destructive' : 'neutral'}
                  className={
                    destructive
                      ? 'border-[var(--accent-error)] bg-[var(--accent-error)] text-white hover:border-[var(--accent-error)] hover:bg-[var(--accent-error)] hover:brightness-110'
                      : 'border-[var(--text-primary)] bg-[var(--text-primary)] text-[var(--text-inverse)] hover:border-[var(--text-primary)] hover:bg-[var(--text-primary)] hover:opacity-90'
                  }
                  onClick={() => onAnswer(true)}
                >
                  {request.confirmLabel ?? 'Confirm'}
                </Button>
              </div>
            </>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
