import type { ThemeSummary } from '@/themes';
import { cn } from '@/lib/utils';
import { ThemeStripes } from './ThemeStripes';

export interface ThemeCardProps {
  theme: ThemeSummary;
  isActive: boolean;
  isPreviewed: boolean;
  isSelected: boolean;
  onClick: () => void;
}

export function ThemeCard({ theme, isActive, isPreviewed, isSelected, onClick }: ThemeCardProps) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-label={`${theme.name} theme${isActive ? ', currently active' : ''}`}
      aria-pressed={isSelected}
      data-theme-id={theme.id}
      className={cn(
        'card-animated flex cursor-pointer flex-col gap-2 rounded-none border bg-[var(--surface-secondary)] p-2 text-left',
        isSelected
          ? 'border-[var(--text-primary)] shadow-[0_0_0_1px_var(--text-primary)]'
          : 'border-[var(--border-default)] hover:border-[var(--border-focus)]',
      )}
    >
      <ThemeStripes colors={theme.colors} className="h-12 w-full" />
      <span className="flex items-center justify-between gap-2">
        <span className="truncate text-[length:var(--text-body-sm)] font-medium text-[var(--text-primary)]">
          {theme.name}
        </span>
        {isActive && !isPreviewed && (
          <span className="shrink-0 bg-[var(--text-primary)] px-1.5 text-[length:var(--text-caption)] font-medium leading-[18px] text-[var(--text-inverse)]">
            Active
          </span>
        )}
      </span>
    </button>
  );
}
