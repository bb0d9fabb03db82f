import { describe, expect, test, vi } from 'vitest';
import { frameShortcut, handleFrameKey, useFrameShortcuts, type FrameAction, type KeyLike } from './frameShortcuts';

const key = (k: string, mods: Partial<Omit<KeyLike, 'key'>> = {}): KeyLike => ({
  key: k,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  altKey: false,
  ...mods,
});

const idle = { recordingRunning: false, aiPanelOpen: false };
const recording = { recordingRunning: true, aiPanelOpen: false };
const panelOpen = { recordingRunning: false, aiPanelOpen: true };

describe('frameShortcut', () => {
  test.each<[string, KeyLike, typeof idle, FrameAction | null]>([
    ['Ctrl+N while recording', key('n', { ctrlKey: true }), recording, 'toggle-quick-note'],
    ['Meta+N while recording', key('n', { metaKey: true }), recording, 'toggle-quick-note'],
    ['Ctrl+N without a recording', key('n', { ctrlKey: true }), idle, null],
    ['plain n while recording', key('n'), recording, null],
    ['Ctrl+Shift+N while recording', key('N', { ctrlKey: true, shiftKey: true }), recording, null],
    ['Ctrl+Alt+N while recording', key('n', { ctrlKey: true, altKey: true }), recording, null],
    ['Meta+Shift+A opens', key('A', { metaKey: true, shiftKey: true }), idle, 'toggle-ai-panel'],
    ['Ctrl+Shift+A opens', key('A', { ctrlKey: true, shiftKey: true }), idle, 'toggle-ai-panel'],
    ['Meta+Shift+A closes when open', key('A', { metaKey: true, shiftKey: true }), panelOpen, 'toggle-ai-panel'],
    ['Meta+Shift+a (caps lock) alike', key('a', { metaKey: true, shiftKey: true }), idle, 'toggle-ai-panel'],
    ['Meta+A without Shift', key('a', { metaKey: true }), idle, null],
    ['Shift+A without a modifier', key('A', { shiftKey: true }), idle, null],
    ['Escape with the panel open', key('Escape'), panelOpen, 'close-ai-panel'],
    ['Escape with the panel closed', key('Escape'), recording, null],
    ['Meta+Shift+F with the panel open', key('F', { metaKey: true, shiftKey: true }), panelOpen, 'toggle-ai-panel-size'],
    ['Ctrl+Shift+F with the panel open', key('F', { ctrlKey: true, shiftKey: true }), panelOpen, 'toggle-ai-panel-size'],
    ['Meta+Shift+F with the panel closed', key('F', { metaKey: true, shiftKey: true }), idle, null],
    ['Ctrl+S is not the frame\'s', key('s', { ctrlKey: true }), panelOpen, null],
  ])('%s', (_name, e, facts, expected) => {
    expect(frameShortcut(e, facts)).toBe(expected);
  });
});

describe('handleFrameKey', () => {
  const press = (k: string, mods: Partial<Omit<KeyLike, 'key'>> = {}) =>
    new KeyboardEvent('keydown', { key: k, cancelable: true, ...mods });

  test('runs the registered action and suppresses the default; unregistering takes it off', () => {
    const toggle = vi.fn();
    const off = useFrameShortcuts.getState().register({ 'toggle-ai-panel': toggle });
    const e = press('A', { metaKey: true, shiftKey: true });
    expect(handleFrameKey(e)).toBe('toggle-ai-panel');
    expect(toggle).toHaveBeenCalledTimes(1);
    expect(e.defaultPrevented).toBe(true);

    off();
    const again = press('A', { metaKey: true, shiftKey: true });
    expect(handleFrameKey(again)).toBeNull();
    expect(again.defaultPrevented).toBe(false);
    expect(toggle).toHaveBeenCalledTimes(1);
  });

  test('reads the facts the overlays report', () => {
    const note = vi.fn();
    const off = useFrameShortcuts.getState().register({ 'toggle-quick-note': note });
    try {
      expect(handleFrameKey(press('n', { ctrlKey: true }))).toBeNull();
      useFrameShortcuts.getState().setRecordingRunning(true);
      expect(handleFrameKey(press('n', { ctrlKey: true }))).toBe('toggle-quick-note');
      expect(note).toHaveBeenCalledTimes(1);
    } finally {
      useFrameShortcuts.getState().setRecordingRunning(false);
      off();
    }
  });

  test('an older registration does not take off a newer one', () => {
    const first = vi.fn();
    const second = vi.fn();
    const offFirst = useFrameShortcuts.getState().register({ 'toggle-ai-panel': first });
    const offSecond = useFrameShortcuts.getState().register({ 'toggle-ai-panel': second });
    offFirst();
    handleFrameKey(press('A', { ctrlKey: true, shiftKey: true }));
    expect(second).toHaveBeenCalledTimes(1);
    expect(first).not.toHaveBeenCalled();
    offSecond();
  });
});
