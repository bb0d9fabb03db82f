import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { ToastProvider, useToast, type NewToast, type ToastContextValue } from './Toast';

let api: ToastContextValue;
function Grab() {
  api = useToast();
  return null;
}

const mount = () =>
  render(
    <ToastProvider>
      <Grab />
    </ToastProvider>,
  );

const titles = () => screen.queryAllByRole('status').map((el) => el.querySelector('p')?.textContent);
const add = (t: NewToast) => act(() => void api.addToast(t));
const advance = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe('toasts', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  test.each<[string, number | undefined, number]>([
    ['default duration', undefined, 4000],
    ['own duration', 1500, 1500],
  ])('%s: gone after %s ms, not before', (_n, duration, lifetime) => {
    mount();
    add({ type: 'info', title: 'Saved', duration });
    advance(lifetime - 1);
    expect(titles()).toEqual(['Saved']);
    advance(1);
    expect(titles()).toEqual([]);
  });

  test.each([0, -5])('duration %s stays until closed by hand', (duration) => {
    mount();
    add({ type: 'warning', title: 'Stays', duration });
    advance(60_000);
    expect(titles()).toEqual(['Stays']);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(titles()).toEqual([]);
  });

  test('closed by hand, its later timer removes nothing else', () => {
    mount();
    add({ type: 'error', title: 'First' });
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    advance(1000);
    add({ type: 'success', title: 'Second' });
    advance(3000); // the first one's timer fires now
    expect(titles()).toEqual(['Second']);
    advance(1000);
    expect(titles()).toEqual([]);
  });

  test('two added at once both show, the older above', () => {
    mount();
    act(() => {
      api.addToast({ type: 'success', title: 'Older', description: 'first one' });
      api.addToast({ type: 'error', title: 'Newer' });
    });
    expect(titles()).toEqual(['Older', 'Newer']);
    expect(api.toasts.map((t) => t.title)).toEqual(['Older', 'Newer']);
    expect(new Set(api.toasts.map((t) => t.id)).size).toBe(2);
    expect(screen.getByText('first one')).toBeTruthy();
  });

  test('removeToast takes one by id', () => {
    mount();
    let id = '';
    act(() => {
      id = api.addToast({ type: 'info', title: 'A', duration: 0 });
      api.addToast({ type: 'info', title: 'B', duration: 0 });
    });
    act(() => api.removeToast(id));
    expect(titles()).toEqual(['B']);
  });

  test.each([
    ['success', 'var(--accent-success)', 'celebrate'],
    ['error', 'var(--accent-error)', 'shake'],
    ['info', '#3B82F6', 'wave'],
    ['warning', 'var(--accent-warning)', 'think'],
  ] as const)('%s: border %s, character plays %s', (type, border, animation) => {
    mount();
    add({ type, title: 'T' });
    const card = screen.getByRole('status');
    const probe = document.createElement('div');
    probe.style.borderLeftColor = border;
    expect(card.style.borderLeftColor).toBe(probe.style.borderLeftColor);
    expect(card.style.borderLeftWidth).toBe('3px');
    expect(card.querySelector('svg')?.getAttribute('data-animation')).toBe(animation);
    expect(card.classList.contains('toast-success-pop')).toBe(type === 'success');
  });
});

describe('useToast outside its provider', () => {
  test('throws', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    expect(() => renderHook(() => useToast())).toThrow('useToast must be used within a ToastProvider');
  });

  test('works inside', () => {
    const wrapper = ({ children }: { children: ReactNode }) => <ToastProvider>{children}</ToastProvider>;
    const { result } = renderHook(() => useToast(), { wrapper });
    expect(result.current.toasts).toEqual([]);
    cleanup();
  });
});
