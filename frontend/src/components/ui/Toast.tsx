import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { MascotBadge, type MascotAnimation } from '@/components/mascot';
import { cn } from '@/lib/utils';

export type ToastType = 'success' | 'error' | 'info' | 'warning';

export interface Toast {
  id: string;
  type: ToastType;
  title: string;
  description?: string;
  // Milliseconds before it goes by itself; 0 or less keeps it until closed.
  duration?: number;
}

export type NewToast = Omit<Toast, 'id'>;

export interface ToastContextValue {
  toasts: Toast[];
  addToast: (toast: NewToast) => string;
  removeToast: (id: string) => void;
}

export const DEFAULT_TOAST_DURATION = 4000;

export const TOAST_KINDS: Record<ToastType, { border: string; animation: MascotAnimation }> = {
  success: { border: 'var(--accent-success)', animation: 'celebrate' },
  error: { border: 'var(--accent-error)', animation: 'shake' },
  info: { border: '#3B82F6', animation: 'wave' },
  warning: { border: 'var(--accent-warning)', animation: 'think' },
};

const ToastContext = createContext<ToastContextValue | null>(null);

export function ToastProvider({ children }: { children: ReactNode }) {
  const [toasts, setToasts] = useState<Toast[]>([]);
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  const removeToast = useCallback((id: string) => {
    setToasts((list) => (list.some((t) => t.id === id) ? list.filter((t) => t.id !== id) : list));
  }, []);

  const addToast = useCallback(
    (toast: NewToast) => {
      const id = crypto.randomUUID();
      setToasts((list) => [...list, { ...toast, id }]);
      const duration = toast.duration ?? DEFAULT_TOAST_DURATION;
      if (duration > 0) {
        // Runs even when the toast was closed by hand; removing then finds nothing.
        const timer = setTimeout(() => {
          timers.current.delete(timer);
          removeToast(id);
        }, duration);
        timers.current.add(timer);
      }
      return id;
    },
    [removeToast],
  );

  useEffect(() => {
    const pending = timers.current;
    return () => {
      pending.forEach(clearTimeout);
      pending.clear();
    };
  }, []);

  const value = useMemo(() => ({ toasts, addToast, removeToast }), [toasts, addToast, removeToast]);

  return (
    <ToastContext.Provider value={value}>
      {children}
      <ToastStack toasts={toasts} onClose={removeToast} />
    </ToastContext.Provider>
  );
}

export function useToast(): ToastContextValue {
  const ctx = useContext(ToastContext);
  if (!ctx) throw new Error('useToast must be used within a ToastProvider');
  return ctx;
}

function ToastStack({ toasts, onClose }: { toasts: Toast[]; onClose: (id: string) => void }) {
  if (toasts.length === 0) return null;
  return (
    <div
      data-testid="toast-stack"
      aria-live="polite"
      className="pointer-events-none fixed right-4 bottom-4 z-[var(--z-toast)] flex w-full max-w-[24rem] flex-col gap-2"
    >
      {toasts.map((t) => (
        <ToastCard key={t.id} toast={t} onClose={() => onClose(t.id)} />
      ))}
    </div>
  );
}

function ToastCard({ toast, onClose }: { toast: Toast; onClose: () => void }) {
  const kind = TOAST_KINDS[toast.type];
  return (
    <div
      role="status"
      data-toast-type={toast.type}
      className={cn(
        'toast-animated-enter pointer-events-auto flex items-start gap-3 border border-[var(--border-default)]',
        'bg-[var(--surface-elevated)] px-3 py-2.5 text-[var(--text-primary)] shadow-[var(--shadow-lg)]',
        toast.type === 'success' && 'toast-success-pop',
      )}
      style={{ borderLeftWidth: 3, borderLeftStyle: 'solid', borderLeftColor: kind.border }}
    >
      <MascotBadge animation={kind.animation} size={20} className="mt-0.5" />
      <div className="min-w-0 flex-1">
        <p className="m-0 font-medium leading-[var(--leading-snug)]">{toast.title}</p>
        {toast.description && (
          <p className="m-0 mt-0.5 text-[length:var(--text-caption)] leading-[var(--leading-snug)] text-[var(--text-secondary)]">
            {toast.description}
          </p>
        )}
      </div>
      <button
        type="button"
        aria-label="Close"
        onClick={onClose}
        className="-mr-1 shrink-0 cursor-pointer p-1 text-[var(--text-tertiary)] hover:text-[var(--text-primary)]"
      >
        <X size={14} />
      </button>
    </div>
  );
}
