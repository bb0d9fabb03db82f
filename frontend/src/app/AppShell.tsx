import { useEffect, type ReactNode } from 'react';
import { ToastProvider } from '@/components/ui/Toast';
import { ConfirmDialogProvider } from '@/components/ui/ConfirmDialog';
import { ExportIndicator, UpdateBanner } from '@/components/overlays';
import { handleFrameKey } from './frameShortcuts';
import { useThemeInit } from '@/themes';

// The root layout around every view: toasts, the confirm dialog, and the
// overlays that live above all views.
export function AppShell({ children }: { children: ReactNode }) {
  // Start-up work of the frame (theme, AI facade) goes here, one line each.
  useThemeInit();

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      handleFrameKey(e);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <ToastProvider>
      <ConfirmDialogProvider>
        <div data-testid="app-shell" className="relative h-full w-full overflow-hidden">
          {children}
        </div>
        {/* Overlays above every view: export indicator, update banner, AI panel, Quick Note. */}
        <ExportIndicator />
        <UpdateBanner />
      </ConfirmDialogProvider>
    </ToastProvider>
  );
}
