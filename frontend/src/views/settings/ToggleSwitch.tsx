import { cn } from '@/lib/utils';

export interface ToggleSwitchProps {
  checked: boolean;
  onChange: (checked: boolean) => void;
  disabled?: boolean;
  id?: string;
  'aria-label'?: string;
  'aria-labelledby'?: string;
  'aria-describedby'?: string;
  className?: string;
}

// An on/off switch: a 44 by 24 px track with a 20 px knob that slides 20 px.
export function ToggleSwitch({ checked, onChange, disabled = false, className, ...aria }: ToggleSwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      disabled={disabled}
      onClick={() => onChange(!checked)}
      className={cn(
        'relative inline-flex h-6 w-11 shrink-0 cursor-pointer items-center rounded-none border-0 p-0',
        'transition-colors duration-[var(--duration-normal)] ease-out',
        'disabled:cursor-default disabled:pointer-events-none disabled:opacity-50',
        checked ? 'bg-[var(--text-primary)]' : 'bg-[var(--surface-active)]',
        className,
      )}
      {...aria}
    >
      <span
        aria-hidden="true"
        className={cn(
          'absolute left-0.5 top-0.5 h-5 w-5 bg-white shadow-[0_0_0_1px_rgba(0,0,0,0.15),0_1px_3px_rgba(0,0,0,0.35)]',
          'transition-transform duration-[var(--duration-normal)] ease-out',
          checked ? 'translate-x-5' : 'translate-x-0',
        )}
      />
    </button>
  );
}
