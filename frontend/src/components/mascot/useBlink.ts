import { useEffect, useState } from 'react';

export const BLINK_MS = 150;

// True for a short moment every `everyMs` while `active`.
export function useBlink(active: boolean, everyMs: number): boolean {
  const [blinking, setBlinking] = useState(false);
  useEffect(() => {
    if (!active) {
      setBlinking(false);
      return;
    }
    let open: ReturnType<typeof setTimeout> | undefined;
    const every = setInterval(() => {
      setBlinking(true);
      open = setTimeout(() => setBlinking(false), BLINK_MS);
    }, everyMs);
    return () => {
      clearInterval(every);
      if (open !== undefined) clearTimeout(open);
    };
  }, [active, everyMs]);
  return blinking;
}
