import { forwardRef } from 'react';
import { cn } from '@/lib/utils';
import { animationClass, type MascotAnimation } from './animation';

// Geometry of the isometric cube in its 130 x 113 box.
const T = '65,2';
const UL = '2,30';
const UR = '128,30';
const C = '65,58';
const LL = '2,83';
const LR = '128,83';
const B = '65,111';

export const TOP_FACE = `${T} ${UR} ${C} ${UL}`;
export const LEFT_FACE = `${UL} ${C} ${B} ${LL}`;
export const RIGHT_FACE = `${C} ${UR} ${LR} ${B}`;

// A point on the right face: u runs from the front edge towards the back
// corner, v from the top edge down.
function onRightFace(u: number, v: number): [number, number] {
  return [65 + 63 * u, 58 - 28 * u + 53 * v];
}

// A small shape that follows the face's slant: half-extents du along the
// face, dv down it.
function slanted(u: number, v: number, du: number, dv: number): string {
  const [x, y] = onRightFace(u, v);
  const [ax, ay] = [63 * du, -28 * du];
  const by = 53 * dv;
  return [
    [x - ax, y - ay],
    [x, y - by],
    [x + ax, y + ay],
    [x, y + by],
  ]
    .map(([px, py]) => `${px.toFixed(2)},${py.toFixed(2)}`)
    .join(' ');
}

function pupil(u: number, v: number): string {
  const [x, y] = onRightFace(u, v);
  const [ax, ay] = [63 * 0.05, -28 * 0.05];
  const by = 53 * 0.07;
  // A slanted square: it squashes around its own middle when blinking.
  return [
    [x - ax, y - ay - by],
    [x + ax, y + ay - by],
    [x + ax, y + ay + by],
    [x - ax, y - ay + by],
  ]
    .map(([px, py]) => `${px.toFixed(2)},${py.toFixed(2)}`)
    .join(' ');
}

const EYES: [number, number][] = [
  [0.3, 0.36],
  [0.7, 0.36],
];

export interface CubeProps {
  size: number;
  // Absent: a still cube (the logo).
  animation?: MascotAnimation;
  blinking?: boolean;
  look?: { dx: number; dy: number };
  className?: string;
  label: string;
}

export const Cube = forwardRef<SVGSVGElement, CubeProps>(function Cube(
  { size, animation, blinking = false, look, className, label },
  ref,
) {
  const width = (size * 130) / 113;
  const lookTransform = look ? `translate(${look.dx} ${look.dy})` : undefined;
  return (
    <svg
      ref={ref}
      viewBox="0 0 130 113"
      width={width}
      height={size}
      role="img"
      aria-label={label}
      data-animation={animation}
      className={cn('korva-cube inline-block shrink-0 overflow-visible', animation && animationClass(animation), className)}
    >
      {animation === 'pulse' && <polygon className="korva-cube-ping" points={RIGHT_FACE} fill="#FFFF00" opacity={0.3} />}
      {animation === 'celebrate' && (
        <g className="korva-cube-particles">
          <rect className="korva-particle korva-particle-1" x={30} y={-14} width={7} height={7} fill="#FFFF00" />
          <rect className="korva-particle korva-particle-2" x={62} y={-20} width={6} height={6} fill="#FFFFFF" />
          <rect className="korva-particle korva-particle-3" x={94} y={-12} width={7} height={7} fill="#FFFF00" />
        </g>
      )}
      <g stroke="#000000" strokeWidth={2} strokeLinejoin="miter">
        <polygon data-face="top" points={TOP_FACE} fill="#FFFFFF" />
        <polygon data-face="left" points={LEFT_FACE} fill="#000000" />
        <polygon data-face="right" points={RIGHT_FACE} fill="#FFFF00" />
      </g>
      {EYES.map(([u, v], i) => (
        <g key={i} data-eye={i}>
          <polygon points={slanted(u, v, 0.13, 0.17)} fill="#FFFFFF" stroke="#000000" strokeWidth={1.5} />
          <g transform={lookTransform}>
            <polygon
              data-pupil={i}
              className="korva-pupil"
              points={pupil(u, v)}
              fill="#000000"
              style={{
                transformBox: 'fill-box',
                transformOrigin: 'center',
                transform: blinking ? 'scaleY(0.1)' : undefined,
              }}
            />
          </g>
        </g>
      ))}
    </svg>
  );
});
