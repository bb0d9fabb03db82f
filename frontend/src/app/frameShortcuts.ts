import { create } from 'zustand';

// Window-wide keys of the frame. Views add their own keys; these work over
// every view.
export type FrameAction = 'toggle-quick-note' | 'toggle-ai-panel' | 'close-ai-panel' | 'toggle-ai-panel-size';

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey?: boolean;
}

export interface FrameFacts {
  recordingRunning: boolean;
  aiPanelOpen: boolean;
}

// Ctrl and Meta (Cmd) count alike, so the same keys work on every system.
export function frameShortcut(e: KeyLike, facts: FrameFacts): FrameAction | null {
  const mod = e.ctrlKey || e.metaKey;
  if (e.key === 'Escape') return facts.aiPanelOpen ? 'close-ai-panel' : null;
  if (!mod || e.altKey) return null;
  const key = e.key.toLowerCase();
  if (e.shiftKey && key === 'a') return 'toggle-ai-panel';
  if (e.shiftKey && key === 'f') return facts.aiPanelOpen ? 'toggle-ai-panel-size' : null;
  // Only the plain lower-case n: Shift+N stays free for the views.
  if (!e.shiftKey && e.key === 'n') return facts.recordingRunning ? 'toggle-quick-note' : null;
  return null;
}

export type FrameHandlers = Partial<Record<FrameAction, () => void>>;

export interface FrameShortcutRegistry extends FrameFacts {
  handlers: FrameHandlers;
  setRecordingRunning: (running: boolean) => void;
  setAiPanelOpen: (open: boolean) => void;
  // The overlays that own these actions register them while mounted; the
  // returned function takes them off again (only if still theirs).
  register: (handlers: FrameHandlers) => () => void;
}

export const useFrameShortcuts = create<FrameShortcutRegistry>()((set, get) => ({
  recordingRunning: false,
  aiPanelOpen: false,
  handlers: {},
  setRecordingRunning: (recordingRunning) => set({ recordingRunning }),
  setAiPanelOpen: (aiPanelOpen) => set({ aiPanelOpen }),
  register: (added) => {
    set((s) => ({ handlers: { ...s.handlers, ...added } }));
    return () => {
      const current = { ...get().handlers };
      for (const [action, fn] of Object.entries(added) as [FrameAction, () => void][]) {
        if (current[action] === fn) delete current[action];
      }
      set({ handlers: current });
    };
  },
}));

// The window's keydown handler: decide, then run the registered action.
// A key that has an action (with someone to carry it out) loses its default.
export function handleFrameKey(e: KeyboardEvent, registry: FrameShortcutRegistry = useFrameShortcuts.getState()): FrameAction | null {
  const action = frameShortcut(e, registry);
  if (!action) return null;
  const run = registry.handlers[action];
  if (!run) return null;
  e.preventDefault();
  run();
  return action;
}
