import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { produce } from 'immer';
import {
  applyExportComplete,
  applyExportProgress,
  applyExportStarted,
  exportNotification,
  type ExportEventsState,
} from './exportEvents';

// The shell's event channel and notification plug-in, in memory.
const shell = vi.hoisted(() => {
  type Handler = (e: { event: string; payload: unknown }) => void;
  const state = {
    handlers: new Map<string, Set<Handler>>(),
    gate: Promise.resolve() as Promise<void>,
    granted: true as boolean,
    requestAnswer: 'granted' as string,
    notifyFails: null as unknown,
  };
  const listenEvent = async (event: string, handler: Handler) => {
    await state.gate;
    const set = state.handlers.get(event) ?? new Set<Handler>();
    state.handlers.set(event, set);
    // Each subscription is its own function, even for the same handler.
    const entry: Handler = (e) => handler(e);
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  };
  return {
    state,
    listenEvent,
    emit(event: string, payload: unknown) {
      for (const h of [...(state.handlers.get(event) ?? [])]) h({ event, payload });
    },
    count(event: string) {
      return state.handlers.get(event)?.size ?? 0;
    },
  };
});

const mocks = vi.hoisted(() => ({
  listenEvent: vi.fn(),
  isPermissionGranted: vi.fn(),
  requestPermission: vi.fn(),
  sendNotification: vi.fn(),
}));

vi.mock('@/lib/plugins', () => mocks);

import { notifyExportEnd, useExportStore } from './exportStore';

const started = (id: string, output_path = `/out/${id}.mp4`) => ({
  export_id: id,
  output_path,
  total_frames: 300,
  duration_ms: 10_000,
});
const progress = (id: string, percent: number, remaining: number | null = 12) => ({
  export_id: id,
  percent,
  stage: 'Encoding',
  current_frame: 150,
  total_frames: 300,
  fps: 30,
  elapsed_secs: 5,
  estimated_remaining_secs: remaining,
});

function wire() {
  mocks.listenEvent.mockImplementation(shell.listenEvent);
  mocks.isPermissionGranted.mockImplementation(async () => shell.state.granted);
  mocks.requestPermission.mockImplementation(async () => shell.state.requestAnswer);
  mocks.sendNotification.mockImplementation(async () => {
    if (shell.state.notifyFails !== null) throw shell.state.notifyFails;
  });
}

beforeEach(() => {
  vi.clearAllMocks();
  shell.state.handlers.clear();
  shell.state.gate = Promise.resolve();
  shell.state.granted = true;
  shell.state.requestAnswer = 'granted';
  shell.state.notifyFails = null;
  wire();
  useExportStore.getState().cleanup();
  useExportStore.setState({ exports: {}, activeExportId: null });
});

afterEach(() => {
  useExportStore.getState().cleanup();
});

const empty: ExportEventsState = { exports: {}, activeExportId: null };
type Step =
  | ['started', ReturnType<typeof started>]
  | ['progress', ReturnType<typeof progress>]
  | ['complete', { export_id: string; success: boolean; output_path: string | null; error: string | null }];

function run(steps: Step[]): ExportEventsState {
  let now = 1000;
  return steps.reduce(
    (s, [kind, p]) =>
      produce(s, (d) => {
        now += 1000;
        if (kind === 'started') applyExportStarted(d, p, now);
        else if (kind === 'progress') applyExportProgress(d, p);
        else applyExportComplete(d, p, now);
      }),
    empty,
  );
}

describe('export events', () => {
  test.each<{ name: string; steps: Step[]; expect: (s: ExportEventsState) => void }>([
    {
      name: 'started makes a pending record and the active export',
      steps: [['started', started('a')]],
      expect: (s) => {
        expect(s.activeExportId).toBe('a');
        expect(s.exports.a).toEqual({
          id: 'a',
          status: 'pending',
          outputPath: '/out/a.mp4',
          totalFrames: 300,
          durationMs: 10_000,
          progress: 0,
          currentFrame: 0,
          fps: 0,
          elapsedSecs: 0,
          estimatedRemainingSecs: null,
          error: null,
          startedAt: 2000,
          completedAt: null,
        });
      },
    },
    {
      name: 'progress turns it to encoding with the payload values, stage dropped',
      steps: [['started', started('a')], ['progress', { ...progress('a', 42.5), total_frames: 310 }]],
      expect: (s) => {
        expect(s.exports.a).toMatchObject({
          status: 'encoding',
          progress: 42.5,
          currentFrame: 150,
          totalFrames: 310,
          fps: 30,
          elapsedSecs: 5,
          estimatedRemainingSecs: 12,
        });
        expect(s.exports.a).not.toHaveProperty('stage');
      },
    },
    {
      name: 'progress for an unknown id changes nothing',
      steps: [['progress', progress('ghost', 50)]],
      expect: (s) => expect(s).toEqual(empty),
    },
    {
      name: 'success ends at 100 with the new output path and clears the active id',
      steps: [
        ['started', started('a')],
        ['progress', progress('a', 40)],
        ['complete', { export_id: 'a', success: true, output_path: '/final/a.mp4', error: null }],
      ],
      expect: (s) => {
        expect(s.exports.a).toMatchObject({ status: 'complete', progress: 100, outputPath: '/final/a.mp4', completedAt: 4000 });
        expect(s.activeExportId).toBeNull();
      },
    },
    {
      name: 'failure keeps the progress, the path when none is given, and takes the error',
      steps: [
        ['started', started('a')],
        ['progress', progress('a', 40)],
        ['complete', { export_id: 'a', success: false, output_path: null, error: 'FFmpeg failed: boom' }],
      ],
      expect: (s) => {
        expect(s.exports.a).toMatchObject({ status: 'error', progress: 40, outputPath: '/out/a.mp4', error: 'FFmpeg failed: boom' });
      },
    },
    {
      name: 'completing an older export leaves the newer active one',
      steps: [
        ['started', started('a')],
        ['started', started('b')],
        ['complete', { export_id: 'a', success: true, output_path: null, error: null }],
      ],
      expect: (s) => {
        expect(s.activeExportId).toBe('b');
        expect(Object.keys(s.exports)).toEqual(['a', 'b']);
      },
    },
    {
      name: 'complete for an unknown id adds nothing',
      steps: [['complete', { export_id: 'ghost', success: true, output_path: '/x.mp4', error: null }]],
      expect: (s) => expect(s).toEqual(empty),
    },
    {
      name: 'started again replaces the record',
      steps: [
        ['started', started('a')],
        ['progress', progress('a', 70)],
        ['started', started('a', '/again.mp4')],
      ],
      expect: (s) => expect(s.exports.a).toMatchObject({ status: 'pending', progress: 0, outputPath: '/again.mp4' }),
    },
    {
      name: 'a malformed progress event keeps the numbers it lacks',
      steps: [['started', started('a')], ['progress', { export_id: 'a' } as ReturnType<typeof progress>]],
      expect: (s) => expect(s.exports.a).toMatchObject({ status: 'encoding', progress: 0, fps: 0, estimatedRemainingSecs: null }),
    },
  ])('$name', ({ steps, expect: check }) => check(run(steps)));

  test.each([
    [{ success: true, error: null }, 'Export Complete', 'Your video has been exported successfully.'],
    [{ success: false, error: 'FFmpeg failed: x' }, 'Export Failed', 'FFmpeg failed: x'],
    [{ success: false, error: null }, 'Export Failed', 'An error occurred during export.'],
    [{ success: false, error: '' }, 'Export Failed', 'An error occurred during export.'],
  ])('notification of %o', (p, title, body) => {
    expect(exportNotification({ export_id: 'a', output_path: null, ...p })).toEqual({ title, body });
  });
});

describe('the notification at the end', () => {
  const done = { export_id: 'a', success: true, output_path: null, error: null };

  test.each([
    { granted: true, answer: 'granted', asks: false, sent: true },
    { granted: false, answer: 'granted', asks: true, sent: true },
    { granted: false, answer: 'denied', asks: true, sent: false },
    { granted: false, answer: 'default', asks: true, sent: false },
  ])('granted=$granted, request answers $answer', async ({ granted, answer, asks, sent }) => {
    shell.state.granted = granted;
    shell.state.requestAnswer = answer;
    await notifyExportEnd(done);
    expect(mocks.requestPermission).toHaveBeenCalledTimes(asks ? 1 : 0);
    expect(mocks.sendNotification.mock.calls).toEqual(
      sent ? [[{ title: 'Export Complete', body: 'Your video has been exported successfully.' }]] : [],
    );
  });

  test('a failing plug-in is logged and the record is complete all the same', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    shell.state.notifyFails = 'Desktop notifications are not available: no session bus';
    await useExportStore.getState().init();
    shell.emit('export-started', started('a'));
    shell.emit('export-complete', done);
    await vi.waitFor(() =>
      expect(log).toHaveBeenCalledWith('Failed to send notification:', 'Desktop notifications are not available: no session bus'),
    );
    expect(useExportStore.getState().exports.a.status).toBe('complete');
  });
});

describe('subscriptions', () => {
  const events = ['export-started', 'export-progress', 'export-complete'];
  const counts = () => events.map(shell.count);

  test('init subscribes to the three events in order and the store follows them', async () => {
    await useExportStore.getState().init();
    expect(mocks.listenEvent.mock.calls.map((c) => c[0])).toEqual(events);
    expect(useExportStore.getState()).toMatchObject({ initialized: true });
    expect(useExportStore.getState().listeners).toHaveLength(3);

    shell.emit('export-started', started('a'));
    shell.emit('export-progress', progress('a', 55.5));
    expect(useExportStore.getState().exports.a).toMatchObject({ status: 'encoding', progress: 55.5 });
    shell.emit('export-complete', { export_id: 'a', success: true, output_path: null, error: null });
    expect(useExportStore.getState().exports.a).toMatchObject({ status: 'complete', progress: 100 });
    await vi.waitFor(() => expect(mocks.sendNotification).toHaveBeenCalledTimes(1));
  });

  test('a second init while the first is subscribing shares it: three subscriptions, one handler each', async () => {
    let open!: () => void;
    shell.state.gate = new Promise<void>((r) => (open = r));
    const first = useExportStore.getState().init();
    const second = useExportStore.getState().init();
    expect(second).toBe(first);
    open();
    await Promise.all([first, second]);
    await useExportStore.getState().init(); // initialised: nothing more
    expect(mocks.listenEvent).toHaveBeenCalledTimes(3);
    expect(counts()).toEqual([1, 1, 1]);

    shell.emit('export-started', started('a'));
    shell.emit('export-complete', { export_id: 'a', success: true, output_path: null, error: null });
    await vi.waitFor(() => expect(mocks.sendNotification).toHaveBeenCalledTimes(1));
    await new Promise((r) => setTimeout(r, 0));
    expect(mocks.sendNotification).toHaveBeenCalledTimes(1);
  });

  test('cleanup while subscribing leaves no listener behind; a later init starts afresh', async () => {
    let open!: () => void;
    shell.state.gate = new Promise<void>((r) => (open = r));
    const first = useExportStore.getState().init();
    useExportStore.getState().cleanup();
    open();
    await first;
    expect(counts()).toEqual([0, 0, 0]);
    expect(useExportStore.getState()).toMatchObject({ initialized: false, listeners: [] });

    // Unmount and mount again, as a strict-mode render does, while still subscribing.
    shell.state.gate = new Promise<void>((r) => (open = r));
    const a = useExportStore.getState().init();
    useExportStore.getState().cleanup();
    const b = useExportStore.getState().init();
    expect(b).not.toBe(a);
    open();
    await Promise.all([a, b]);
    expect(counts()).toEqual([1, 1, 1]);
    expect(useExportStore.getState().initialized).toBe(true);

    useExportStore.getState().cleanup();
    expect(counts()).toEqual([0, 0, 0]);
  });

  test('a failed subscription undoes the ones before it and can be retried', async () => {
    mocks.listenEvent.mockImplementation(async (event: string, handler: never) => {
      if (event === 'export-complete') throw 'Command plugin:event|listen not allowed by ACL';
      return shell.listenEvent(event, handler);
    });
    await expect(useExportStore.getState().init()).rejects.toBe('Command plugin:event|listen not allowed by ACL');
    await vi.waitFor(() => expect(counts()).toEqual([0, 0, 0]));
    expect(useExportStore.getState().initialized).toBe(false);

    mocks.listenEvent.mockImplementation(shell.listenEvent);
    await useExportStore.getState().init();
    expect(counts()).toEqual([1, 1, 1]);
  });

  test('clearCompleted and clearExport', async () => {
    await useExportStore.getState().init();
    for (const id of ['a', 'b', 'c']) shell.emit('export-started', started(id));
    shell.emit('export-complete', { export_id: 'a', success: true, output_path: null, error: null });
    shell.emit('export-complete', { export_id: 'b', success: false, output_path: null, error: 'x' });
    useExportStore.getState().clearCompleted();
    expect(Object.keys(useExportStore.getState().exports)).toEqual(['c']);
    expect(useExportStore.getState().activeExportId).toBe('c');
    useExportStore.getState().clearExport('c');
    expect(useExportStore.getState()).toMatchObject({ exports: {}, activeExportId: null });
  });
});
