import { afterEach, describe, expect, test } from 'vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { Button } from './Button';

describe('Button', () => {
  afterEach(cleanup);

  test.each<[string, Parameters<typeof Button>[0], string[]]>([
    ['defaults: primary, 32 px', {}, ['bg-[var(--accent)]', 'text-[var(--text-inverse)]', 'h-8']],
    ['secondary, small', { variant: 'secondary', size: 'sm' }, ['bg-[var(--surface-secondary)]', 'border-[var(--border-default)]', 'h-7']],
    ['ghost, large', { variant: 'ghost', size: 'lg' }, ['bg-transparent', 'text-[var(--text-secondary)]', 'h-10']],
    ['danger, icon', { variant: 'danger', size: 'icon' }, ['bg-[var(--accent-error)]', 'text-white', 'h-8', 'w-8']],
  ])('%s', (_n, props, classes) => {
    render(<Button {...props}>Go</Button>);
    const b = screen.getByRole('button', { name: 'Go' });
    for (const c of ['btn-animated', 'disabled:opacity-50', 'disabled:pointer-events-none', ...classes]) {
      expect(b.classList.contains(c), c).toBe(true);
    }
  });

  test('never submits a form unless asked to; own classes win', () => {
    render(
      <form>
        <Button className="h-12">Plain</Button>
        <Button type="submit">Send</Button>
      </form>,
    );
    const plain = screen.getByRole('button', { name: 'Plain' });
    expect(plain.getAttribute('type')).toBe('button');
    expect(plain.classList.contains('h-12')).toBe(true);
    expect(plain.classList.contains('h-8')).toBe(false);
    expect(screen.getByRole('button', { name: 'Send' }).getAttribute('type')).toBe('submit');
  });

  test('asChild renders the child with the button look', () => {
    render(
      <Button asChild variant="secondary">
        <a href="#x">Link</a>
      </Button>,
    );
    const a = screen.getByRole('link', { name: 'Link' });
    expect(a.tagName).toBe('A');
    expect(a.hasAttribute('type')).toBe(false);
    expect(a.classList.contains('btn-animated')).toBe(true);
    expect(screen.queryByRole('button')).toBeNull();
  });
});
