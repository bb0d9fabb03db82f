export { Mascot, type MascotProps } from './Mascot';
export { MascotBadge, type MascotBadgeProps } from './MascotBadge';
export { Logo, type LogoProps } from './Logo';
export { aiStateAnimation, animationClass, eyeOffset, MASCOT_ANIMATIONS, type MascotAnimation } from './animation';
