import { afterEach, describe, expect, test, vi } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { AppShell } from './AppShell';
import { useFrameShortcuts } from './frameShortcuts';
import { useToast } from '@/components/ui/Toast';
import { useConfirm } from '@/components/ui/ConfirmDialog';

// The overlays and the theme start-up have their own tests; here they stay quiet.
vi.mock('@/components/overlays', () => ({ ExportIndicator: () => null, UpdateBanner: () => null }));
vi.mock('@/themes', () => ({ useThemeInit: () => {} }));

function UsesBoth() {
  useToast();
  useConfirm();
  return <p>page</p>;
}

const press = () =>
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'A', metaKey: true, shiftKey: true, cancelable: true }));

describe('AppShell', () => {
  afterEach(cleanup);

  test('gives the page both providers', () => {
    render(
      <AppShell>
        <UsesBoth />
      </AppShell>,
    );
    expect(screen.getByTestId('app-shell').textContent).toBe('page');
  });

  test('listens to the frame keys while mounted, and stops when unmounted', () => {
    const toggle = vi.fn();
    const off = useFrameShortcuts.getState().register({ 'toggle-ai-panel': toggle });
    try {
      press();
      expect(toggle).not.toHaveBeenCalled();
      const { unmount } = render(<AppShell>page</AppShell>);
      press();
      expect(toggle).toHaveBeenCalledTimes(1);
      unmount();
      press();
      expect(toggle).toHaveBeenCalledTimes(1);
    } finally {
      off();
    }
  });
});
