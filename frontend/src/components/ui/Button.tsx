import { forwardRef, type ButtonHTMLAttributes } from 'react';
import { Slot } from '@radix-ui/react-slot';
import { cva, type VariantProps } from 'class-variance-authority';
import { cn } from '@/lib/utils';

export const buttonVariants = cva(
  'btn-animated inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-none border font-medium ' +
    'select-none cursor-pointer disabled:pointer-events-none disabled:opacity-50',
  {
    variants: {
      variant: {
        primary:
          'bg-[var(--accent)] text-[var(--text-inverse)] border-[var(--accent)] hover:bg-[var(--accent-hover)] hover:border-[var(--accent-hover)]',
        secondary:
          'bg-[var(--surface-secondary)] text-[var(--text-primary)] border-[var(--border-default)] hover:bg-[var(--surface-hover)]',
        ghost:
          'bg-transparent text-[var(--text-secondary)] border-transparent hover:bg-[var(--surface-hover)] hover:text-[var(--text-primary)]',
        danger: 'bg-[var(--accent-error)] text-white border-[var(--accent-error)] hover:brightness-110',
      },
      size: {
        sm: 'h-7 px-2.5 text-[length:var(--text-sm)]',
        md: 'h-8 px-3 text-[length:var(--text-sm)]',
        lg: 'h-10 px-4 text-[length:var(--text-base)]',
        icon: 'h-8 w-8 p-0',
      },
    },
    defaultVariants: { variant: 'primary', size: 'md' },
  },
);

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement>, VariantProps<typeof buttonVariants> {
  // Render the single child element (a link, a label) with the button's look.
  asChild?: boolean;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { className, variant, size, asChild = false, type, ...props },
  ref,
) {
  const Comp = asChild ? Slot : 'button';
  return (
    <Comp
      ref={ref}
      className={cn(buttonVariants({ variant, size }), className)}
      // A button inside a form must not submit it unless asked to.
      type={asChild ? type : (type ?? 'button')}
      {...props}
    />
  );
});
