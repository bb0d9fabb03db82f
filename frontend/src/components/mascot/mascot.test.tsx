import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, render } from '@testing-library/react';
import { Logo, Mascot, MascotBadge, MASCOT_ANIMATIONS, aiStateAnimation, eyeOffset, type MascotAnimation } from '.';

describe('aiStateAnimation', () => {
  test.each<[unknown, MascotAnimation]>([
    ['idle', 'idle'],
    ['thinking', 'think'],
    ['working', 'work'],
    ['success', 'celebrate'],
    ['error', 'sad'],
    ['streaming', 'idle'],
    [undefined, 'idle'],
    [null, 'idle'],
  ])('%s -> %s', (state, animation) => {
    expect(aiStateAnimation(state as string)).toBe(animation);
  });
});

describe('eyeOffset', () => {
  const box = { left: 100, top: 50, width: 40, height: 30 }; // centre (120, 65)
  test.each<[string, number, number, number, number]>([
    ['at the centre', 120, 65, 0, 0],
    ['a little right and down', 125, 70, 0.5, 0.5],
    ['a little left and up', 110, 60, -1, -0.5],
    ['far right and down: clamped', 1000, 1000, 2, 1.5],
    ['far left and up: clamped', -1000, -1000, -2, -1.5],
    ['right at the edge of the clamp', 140, 75, 2, 1],
  ])('%s', (_n, x, y, dx, dy) => {
    const r = eyeOffset(x, y, box);
    expect(r.dx).toBeCloseTo(dx, 10);
    expect(r.dy).toBeCloseTo(dy, 10);
  });

  test('a box without size looks straight ahead', () => {
    expect(eyeOffset(5, 5, { left: 0, top: 0, width: 0, height: 0 })).toEqual({ dx: 0, dy: 0 });
  });
});

describe('the cube', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  const svgOf = (c: HTMLElement) => c.querySelector('svg')!;
  const pupilsShut = (c: HTMLElement) =>
    Array.from(c.querySelectorAll<SVGElement>('[data-pupil]')).map((p) => p.style.transform === 'scaleY(0.1)');

  test.each<[string, () => HTMLElement, number]>([
    ['Mascot defaults to 48', () => render(<Mascot animation="idle" />).container, 48],
    ['MascotBadge defaults to 20', () => render(<MascotBadge animation="idle" />).container, 20],
    ['Logo defaults to 32', () => render(<Logo />).container, 32],
    ['an own size', () => render(<Mascot animation="work" size={113} />).container, 113],
  ])('%s: width is size x 130 / 113', (_n, mount, size) => {
    const svg = svgOf(mount());
    expect(svg.getAttribute('viewBox')).toBe('0 0 130 113');
    expect(Number(svg.getAttribute('height'))).toBe(size);
    expect(Number(svg.getAttribute('width'))).toBeCloseTo((size * 130) / 113, 6);
  });

  test('faces and eyes', () => {
    const svg = svgOf(render(<Logo />).container);
    const fill = (face: string) => svg.querySelector(`[data-face="${face}"]`)?.getAttribute('fill');
    expect([fill('top'), fill('left'), fill('right')]).toEqual(['#FFFFFF', '#000000', '#FFFF00']);
    expect(svg.querySelectorAll('[data-pupil]')).toHaveLength(2);
    expect(svg.getAttribute('class')).not.toMatch(/korva-animate-/);
  });

  test.each(MASCOT_ANIMATIONS)('%s has its class', (animation) => {
    const svg = svgOf(render(<MascotBadge animation={animation} />).container);
    expect(svg.classList.contains(`korva-animate-${animation}`)).toBe(true);
    expect(svg.querySelector('.korva-cube-ping') !== null).toBe(animation === 'pulse');
    expect(svg.querySelectorAll('.korva-particle')).toHaveLength(animation === 'celebrate' ? 3 : 0);
  });

  test.each<[string, (a: MascotAnimation) => HTMLElement, number]>([
    ['Mascot', (a) => render(<Mascot animation={a} />).container, 3000],
    ['MascotBadge', (a) => render(<MascotBadge animation={a} />).container, 4000],
  ])('%s blinks for 150 ms every %s ms, and only when idle', (_n, mount, every) => {
    const c = mount('idle');
    act(() => void vi.advanceTimersByTime(every - 1));
    expect(pupilsShut(c)).toEqual([false, false]);
    act(() => void vi.advanceTimersByTime(1));
    expect(pupilsShut(c)).toEqual([true, true]);
    act(() => void vi.advanceTimersByTime(150));
    expect(pupilsShut(c)).toEqual([false, false]);
    cleanup();

    const busy = mount('work');
    act(() => void vi.advanceTimersByTime(every * 3));
    expect(pupilsShut(busy)).toEqual([false, false]);
  });

  test('with trackMouse the pupils follow the pointer; without, they stay', () => {
    const { container, rerender } = render(<Mascot animation="idle" trackMouse />);
    const svg = svgOf(container);
    svg.getBoundingClientRect = () => ({ left: 0, top: 0, width: 40, height: 30, right: 40, bottom: 30, x: 0, y: 0, toJSON: () => ({}) });
    const look = () => container.querySelector('[data-pupil="0"]')!.parentElement!.getAttribute('transform');
    act(() => void window.dispatchEvent(new MouseEvent('mousemove', { clientX: 500, clientY: 20 })));
    expect(look()).toBe('translate(2 0.5)');
    rerender(<Mascot animation="idle" />);
    expect(look()).toBe('translate(0 0)');
    act(() => void window.dispatchEvent(new MouseEvent('mousemove', { clientX: -500, clientY: 20 })));
    expect(look()).toBe('translate(0 0)');
  });
});
