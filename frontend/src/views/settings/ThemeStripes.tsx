import type { BaseThemeColors } from '@/themes';
import { cn } from '@/lib/utils';

// The four colours that stand for a theme at a glance.
export function ThemeStripes({ colors, className }: { colors: BaseThemeColors; className?: string }) {
  const stripes = [colors.surfacePrimary, colors.surfaceSecondary, colors.textPrimary, colors.accent];
  return (
    <div aria-hidden="true" className={cn('flex overflow-hidden border border-[var(--border-default)]', className)}>
      {stripes.map((c, i) => (
        <span key={i} data-stripe={c} className="h-full flex-1" style={{ backgroundColor: c }} />
      ))}
    </div>
  );
}
