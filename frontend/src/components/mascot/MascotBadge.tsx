import { Cube } from './Cube';
import type { MascotAnimation } from './animation';
import { useBlink } from './useBlink';

export interface MascotBadgeProps {
  animation: MascotAnimation;
  size?: number;
  className?: string;
}

// The small character of toasts and banners: it blinks more slowly than the
// big one and never follows the pointer.
export function MascotBadge({ animation, size = 20, className }: MascotBadgeProps) {
  const blinking = useBlink(animation === 'idle', 4000);
  return <Cube size={size} animation={animation} blinking={blinking} className={className} label="Korva" />;
}
