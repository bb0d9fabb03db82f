import { type ReactNode } from 'react';
import { createPortal } from 'react-dom';

// The update banner and the export indicator share the bottom-right corner:
// both go into one column there, so they stack instead of covering each
// other. `order` fixes their places whichever mounts first.
const HOST_ATTR = 'data-korva-overlays';

function stackHost(): HTMLElement {
  const found = document.querySelector<HTMLElement>(`[${HOST_ATTR}]`);
  if (found) return found;
  const host = document.createElement('div');
  host.setAttribute(HOST_ATTR, '');
  host.className = 'pointer-events-none fixed right-[16px] bottom-[16px] flex flex-col items-end gap-2';
  host.style.zIndex = 'var(--z-sticky, 200)';
  document.body.appendChild(host);
  return host;
}

export function OverlaySlot({ order, children }: { order: number; children: ReactNode }) {
  return createPortal(
    <div className="pointer-events-auto" style={{ order }}>
      {children}
    </div>,
    stackHost(),
  );
}
