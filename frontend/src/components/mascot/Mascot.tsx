import { useEffect, useRef, useState } from 'react';
import { Cube } from './Cube';
import { eyeOffset, type MascotAnimation } from './animation';
import { useBlink } from './useBlink';

export interface MascotProps {
  animation: MascotAnimation;
  size?: number;
  trackMouse?: boolean;
  className?: string;
}

export function Mascot({ animation, size = 48, trackMouse = false, className }: MascotProps) {
  const blinking = useBlink(animation === 'idle', 3000);
  const ref = useRef<SVGSVGElement>(null);
  const [look, setLook] = useState({ dx: 0, dy: 0 });

  useEffect(() => {
    if (!trackMouse) {
      setLook({ dx: 0, dy: 0 });
      return;
    }
    const onMove = (e: MouseEvent) => {
      const el = ref.current;
      if (!el) return;
      const r = el.getBoundingClientRect();
      setLook(eyeOffset(e.clientX, e.clientY, r));
    };
    window.addEventListener('mousemove', onMove);
    return () => window.removeEventListener('mousemove', onMove);
  }, [trackMouse]);

  return <Cube ref={ref} size={size} animation={animation} blinking={blinking} look={look} className={className} label="Korva" />;
}
