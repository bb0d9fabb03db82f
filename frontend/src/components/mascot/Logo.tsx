import { Cube } from './Cube';

export interface LogoProps {
  size?: number;
  className?: string;
}

export function Logo({ size = 32, className }: LogoProps) {
  return <Cube size={size} className={className} label="Korva logo" />;
}
