import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';

const events = vi.hoisted(() => {
  type Handler = (e: { event: string; payload: unknown }) => void;
  const handlers = new Map<string, Set<Handler>>();
  return {
    handlers,
    listenEvent: async (event: string, handler: Handler) => {
      const set = handlers.get(event) ?? new Set<Handler>();
      handlers.set(event, set);
      set.add(handler);
      return () => set.delete(handler);
    },
    emit(event: string, payload: unknown) {
      for (const h of [...(handlers.get(event) ?? [])]) h({ event, payload });
    },
  };
});
vi.mock('@/lib/plugins', () => ({
  listenEvent: events.listenEvent,
  isPermissionGranted: async () => true,
  requestPermission: async () => 'granted',
  sendNotification: async () => undefined,
}));

import { useExportStore, type ExportRecord } from '@/stores/exportStore';
import { ExportIndicator } from './ExportIndicator';

function record(id: string, over: Partial<ExportRecord> = {}): ExportRecord {
  return {
    id,
    status: 'pending',
    outputPath: `/videos/${id}.mp4`,
    totalFrames: 300,
    durationMs: 10_000,
    progress: 0,
    currentFrame: 0,
    fps: 0,
    elapsedSecs: 0,
    estimatedRemainingSecs: null,
    error: null,
    startedAt: 1,
    completedAt: null,
    ...over,
  };
}

function put(...records: ExportRecord[]) {
  act(() => useExportStore.setState({ exports: Object.fromEntries(records.map((r) => [r.id, r])) }));
}

const rows = () => screen.queryAllByTestId('export-row');

async function mount() {
  const view = render(<ExportIndicator />);
  await act(async () => {
    await useExportStore.getState().init();
  });
  return view;
}

beforeEach(() => {
  events.handlers.clear();
  useExportStore.setState({ exports: {}, activeExportId: null });
});
afterEach(() => {
  cleanup();
  useExportStore.getState().cleanup();
});

describe('ExportIndicator', () => {
  test('nothing without exports; listens while mounted only', async () => {
    const view = await mount();
    expect(view.container.innerHTML).toBe('');
    expect(screen.queryByTestId('export-indicator')).toBeNull();
    expect([...events.handlers.values()].map((s) => s.size)).toEqual([1, 1, 1]);
    view.unmount();
    expect([...events.handlers.values()].map((s) => s.size)).toEqual([0, 0, 0]);
    expect(useExportStore.getState().initialized).toBe(false);
  });

  test('an export without progress events: open by itself, "Calculating..." and 0.0%', async () => {
    await mount();
    act(() => events.emit('export-started', { export_id: 'e1', output_path: 'C:\\Users\\me\\Videos\\My Demo.mp4', total_frames: 90, duration_ms: 3000 }));
    const panel = screen.getByTestId('export-panel');
    expect(within(panel).getByText('Exports')).toBeTruthy();
    const [row] = rows();
    expect(row.textContent).toContain('My Demo.mp4');
    expect(row.textContent).not.toContain('Users');
    expect(within(row).getByText('0.0%')).toBeTruthy();
    expect(within(row).getByText('Calculating...')).toBeTruthy();

    act(() =>
      events.emit('export-progress', {
        export_id: 'e1', percent: 42.46, stage: 'Encoding', current_frame: 38, total_frames: 90,
        fps: 30, elapsed_secs: 2, estimated_remaining_secs: 65.4,
      }),
    );
    expect(within(rows()[0]).getByText('42.5%')).toBeTruthy();
    expect(within(rows()[0]).getByText('1:05 remaining')).toBeTruthy();
  });

  test('collapsed: percent while running, "Done!" and "Failed" after; a click opens it', async () => {
    await mount();
    put(record('a', { status: 'encoding', progress: 66.6 }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    expect(screen.queryByTestId('export-panel')).toBeNull();
    const button = screen.getByTestId('export-indicator');
    expect(button.textContent).toBe('67%');
    expect(button.querySelector('[data-animation]')?.getAttribute('data-animation')).toBe('work');
    expect(button.querySelector('svg')?.getAttribute('height')).toBe('18');

    put(record('a', { status: 'complete', progress: 100 }));
    expect(screen.getByTestId('export-indicator').textContent).toBe('Done!');
    put(record('a', { status: 'error' }));
    expect(screen.getByTestId('export-indicator').textContent).toBe('Failed');
    expect(screen.getByTestId('export-indicator').querySelector('[data-animation]')?.getAttribute('data-animation')).toBe('sad');

    fireEvent.click(screen.getByTestId('export-indicator'));
    expect(screen.getByTestId('export-panel')).toBeTruthy();
  });

  test('finished rows: completion time, error text or "Export failed"; a new export opens it again', async () => {
    await mount();
    put(
      record('ok', { status: 'complete', progress: 100, elapsedSecs: 3725 }),
      record('bad', { status: 'error', error: 'FFmpeg failed: x' }),
      record('quiet', { status: 'error' }),
    );
    // Only finished ones: it stays collapsed until opened.
    expect(screen.queryByTestId('export-panel')).toBeNull();
    fireEvent.click(screen.getByTestId('export-indicator'));
    expect(rows().map((r) => r.textContent)).toEqual([
      'ok.mp4Completed in 1:02:05',
      'bad.mp4FFmpeg failed: x',
      'quiet.mp4Export failed',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    act(() => events.emit('export-started', { export_id: 'new', output_path: '/v/new.mp4', total_frames: 1, duration_ms: 1 }));
    expect(rows()[0].textContent).toContain('new.mp4');
  });

  test('five finished exports show three rows after the active one; "Clear completed" removes all five', async () => {
    await mount();
    put(
      ...['f1', 'f2', 'f3', 'f4', 'f5'].map((id, i) => record(id, { status: i % 2 ? 'error' : 'complete', progress: 100 })),
      record('run', { status: 'encoding', progress: 10 }),
    );
    expect(rows().map((r) => r.getAttribute('data-status'))).toEqual(['encoding', 'complete', 'error', 'complete']);
    expect(rows().map((r) => r.textContent?.split('.mp4')[0])).toEqual(['run', 'f1', 'f2', 'f3']);
    fireEvent.click(screen.getByText('Clear completed'));
    expect(Object.keys(useExportStore.getState().exports)).toEqual(['run']);
    expect(rows()).toHaveLength(1);
    expect(screen.queryByText('Clear completed')).toBeNull();
  });
});
