export type MascotAnimation = 'idle' | 'shake' | 'wave' | 'pulse' | 'work' | 'celebrate' | 'sad' | 'think';

export const MASCOT_ANIMATIONS: readonly MascotAnimation[] = [
  'idle',
  'shake',
  'wave',
  'pulse',
  'work',
  'celebrate',
  'sad',
  'think',
];

// The stylesheet's class for each animation (keyframes live there too).
export function animationClass(animation: MascotAnimation): string {
  return `korva-animate-${animation}`;
}

// The character mirrors what the AI chat is doing; unknown states rest.
export function aiStateAnimation(state: string | null | undefined): MascotAnimation {
  switch (state) {
    case 'thinking':
      return 'think';
    case 'working':
      return 'work';
    case 'success':
      return 'celebrate';
    case 'error':
      return 'sad';
    default:
      return 'idle';
  }
}

function clamp(v: number, lo: number, hi: number): number {
  return Math.min(hi, Math.max(lo, v));
}

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

// How far the pupils follow the pointer: a little sideways, less vertically,
// never out of the eye.
export function eyeOffset(mouseX: number, mouseY: number, box: Box): { dx: number; dy: number } {
  if (box.width <= 0 || box.height <= 0) return { dx: 0, dy: 0 };
  const cx = box.left + box.width / 2;
  const cy = box.top + box.height / 2;
  return {
    dx: clamp((4 * (mouseX - cx)) / box.width, -2, 2),
    dy: clamp((3 * (mouseY - cy)) / box.height, -1.5, 1.5),
  };
}
