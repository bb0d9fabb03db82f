import { beforeEach, describe, expect, it, vi } from 'vitest';

// Each test installs the answers it needs; a command without one rejects as
// the shell does. A handler that throws a text rejects with that text.
const bridge = vi.hoisted(() => {
  const handlers = new Map<string, (args: Record<string, unknown>) => unknown>();
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    const handler = handlers.get(cmd);
    if (!handler) throw `Command ${cmd} not found`;
    return handler(args);
  });
  return { handlers, invoke };
});
vi.mock('@/bridge', () => ({ invoke: bridge.invoke }));

import { useAppStore } from './appStore';
import { useArchitectureDocStore } from './architectureDocStore';
import { useDiagramStore } from './diagramStore';
import { useExplorationStore } from './explorationStore';
import { useFeatureStore } from './featureStore';
import { useRecordingStore } from './recordingStore';
import { useScreenshotStore } from './screenshotStore';

const STORES = {
  app: useAppStore,
  exploration: useExplorationStore,
  recording: useRecordingStore,
  screenshot: useScreenshotStore,
  feature: useFeatureStore,
  diagram: useDiagramStore,
  architectureDoc: useArchitectureDocStore,
};
const initial = Object.fromEntries(Object.entries(STORES).map(([k, s]) => [k, s.getState()]));

function answer(cmd: string, fn: (args: Record<string, unknown>) => unknown) {
  bridge.handlers.set(cmd, fn);
}
const refuse = (cmd: string, text: string) =>
  answer(cmd, () => {
    throw text;
  });

beforeEach(() => {
  bridge.handlers.clear();
  bridge.invoke.mockClear();
  for (const [k, s] of Object.entries(STORES)) (s as typeof useAppStore).setState(initial[k] as never, true);
});

const rec = (id: string, extra: object = {}): { id: string; name: string; [k: string]: unknown } => ({
  id,
  name: `name ${id}`,
  ...extra,
});

// The optimistic operations of every store, with the commands behind them.
const OPTIMISTIC = [
  ['app', useAppStore, 'update_app', 'delete_app'],
  ['exploration', useExplorationStore, 'update_test', 'delete_test'],
  ['recording', useRecordingStore, 'update_recording', 'delete_recording'],
  ['screenshot', useScreenshotStore, 'update_screenshot', 'delete_screenshot'],
  ['feature', useFeatureStore, 'update_feature', 'delete_feature'],
  ['diagram', useDiagramStore, 'update_diagram', 'delete_diagram'],
  ['architecture doc', useArchitectureDocStore, 'update_architecture_doc', 'delete_architecture_doc'],
] as const;

type AnyStore = {
  getState(): {
    items: { id: string }[];
    error: string | null;
    loading: boolean;
    update(id: string, c: object): Promise<unknown>;
    delete(id: string): Promise<void>;
    getById(id: string): unknown;
  };
  setState(s: object): void;
};

describe.each(OPTIMISTIC)('%s store', (_name, useStore, updateCmd, deleteCmd) => {
  const store = useStore as unknown as AnyStore;
  const NOT_FOUND = 'Entity not found: Thing with id b';
  const seed = () => store.setState({ items: [rec('a'), rec('b', { description: 'kept' }), rec('c')] });

  it('update merges at once, then takes the stored record', async () => {
    seed();
    let release!: (v: unknown) => void;
    answer(updateCmd, () => new Promise((r) => (release = r)));
    const pending = store.getState().update('b', { name: 'renamed', description: null });
    expect(store.getState().items[1]).toEqual(rec('b', { name: 'renamed', description: 'kept' }));
    release(rec('b', { name: 'renamed', description: 'kept', updated_at: 'now' }));
    await pending;
    expect(store.getState().items[1]).toEqual(rec('b', { name: 'renamed', description: 'kept', updated_at: 'now' }));
    expect(bridge.invoke).toHaveBeenCalledWith(updateCmd, { id: 'b', updates: { name: 'renamed', description: null } });
  });

  it('a refused update or delete puts the list back exactly and throws the text on', async () => {
    seed();
    const before = store.getState().items;
    refuse(updateCmd, NOT_FOUND);
    await expect(store.getState().update('b', { name: 'x' })).rejects.toBe(NOT_FOUND);
    expect(store.getState().items).toEqual(before);
    expect(store.getState().error).toBe(NOT_FOUND);

    refuse(deleteCmd, 'Database error: locked');
    const pending = store.getState().delete('b');
    expect(store.getState().items.map((x) => x.id)).toEqual(['a', 'c']);
    await expect(pending).rejects.toBe('Database error: locked');
    expect(store.getState().items).toEqual(before);
    expect(store.getState().error).toBe('Database error: locked');
    expect(store.getState().loading).toBe(false);
  });

  it('getById reads only the loaded list', () => {
    seed();
    expect(store.getState().getById('c')).toEqual(rec('c'));
    expect(store.getState().getById('in-the-database-only')).toBeUndefined();
    expect(bridge.invoke).not.toHaveBeenCalled();
  });
});

describe('overlapping optimistic operations', () => {
  it('a refusal puts back only its own record, so a delete that succeeded meanwhile stays done', async () => {
    useAppStore.setState({ items: [rec('a'), rec('b'), rec('c')] } as never);
    let refuseA!: (text: string) => void;
    answer('delete_app', (args) =>
      args.id === 'a' ? new Promise((_ok, no) => (refuseA = no)) : null,
    );
    answer('update_app', () => rec('c', { name: 'renamed' }));
    const first = useAppStore.getState().delete('a');
    await useAppStore.getState().delete('b');
    await useAppStore.getState().update('c', { name: 'renamed' });
    refuseA('Database error: locked');
    await expect(first).rejects.toBe('Database error: locked');
    expect(useAppStore.getState().items).toEqual([rec('a'), rec('c', { name: 'renamed' })]);
  });
});

describe('loads', () => {
  const LOADS = [
    ['apps', useAppStore, 'list_apps', () => useAppStore.getState().load()],
    ['explorations of an app', useExplorationStore, 'list_tests_by_app', () => useExplorationStore.getState().loadByApp('a1')],
    ['recordings of an exploration', useRecordingStore, 'list_recordings_by_test',
      () => useRecordingStore.getState().loadByExploration('t1')],
    ['screenshots of an app', useScreenshotStore, 'list_screenshots', () => useScreenshotStore.getState().loadByApp('a1')],
    ['features of an app', useFeatureStore, 'list_features_by_app', () => useFeatureStore.getState().loadByApp('a1')],
    ['diagrams of an exploration', useDiagramStore, 'list_diagrams_by_test', () => useDiagramStore.getState().loadByExploration('t1')],
    ['documents of an app', useArchitectureDocStore, 'list_architecture_docs',
      () => useArchitectureDocStore.getState().loadByApp('a1')],
  ] as const;

  it.each(LOADS)('%s: a failed load keeps the list, keeps the text and ends quietly', async (_l, useStore, cmd, load) => {
    const store = useStore as unknown as AnyStore;
    answer(cmd, () => [rec('a')]);
    await load();
    expect(store.getState().items).toEqual([rec('a')]);

    refuse(cmd, 'Database error: gone');
    await expect(load()).resolves.toBeUndefined();
    expect(store.getState()).toMatchObject({ items: [rec('a')], error: 'Database error: gone', loading: false });
  });

  it('filters: explorations merge app_id, recordings by app replace the filter, screenshots keep a given one', async () => {
    answer('list_tests_by_app', () => []);
    answer('list_tests', () => []);
    useExplorationStore.setState({ filter: { status: 'draft' } });
    await useExplorationStore.getState().loadByApp('a1');
    await useExplorationStore.getState().load();
    expect(bridge.invoke).toHaveBeenLastCalledWith('list_tests', { filter: { status: 'draft', app_id: 'a1' } });

    answer('list_recordings', () => []);
    useRecordingStore.setState({ filter: { test_id: 't1' } });
    await useRecordingStore.getState().loadByApp('a2');
    expect(bridge.invoke).toHaveBeenLastCalledWith('list_recordings', { filter: { app_id: 'a2' } });
    expect(useRecordingStore.getState().filter).toEqual({ app_id: 'a2' });

    answer('list_screenshots', () => []);
    await useScreenshotStore.getState().load({ test_id: 't9' });
    await useScreenshotStore.getState().load();
    expect(bridge.invoke).toHaveBeenLastCalledWith('list_screenshots', { filter: { test_id: 't9' } });
  });
});

describe('creates', () => {
  const CREATES = [
    ['app', 'front', useAppStore, 'create_app', () => useAppStore.getState().create({ name: 'n' })],
    ['exploration', 'front', useExplorationStore, 'create_test',
      () => useExplorationStore.getState().create({ app_id: 'a', name: 'n' })],
    ['diagram', 'front', useDiagramStore, 'create_diagram',
      () => useDiagramStore.getState().create({ name: 'n', diagram_type: 'flow' })],
    ['feature', 'end', useFeatureStore, 'create_feature', () => useFeatureStore.getState().create({ app_id: 'a', name: 'n' })],
    ['architecture doc', 'end', useArchitectureDocStore, 'create_architecture_doc',
      () => useArchitectureDocStore.getState().create({ app_id: 'a', name: 'n' })],
  ] as const;

  it.each(CREATES)('a new %s goes to the %s, as a copy of the answer', async (_l, at, useStore, cmd, make) => {
    const store = useStore as unknown as AnyStore;
    store.setState({ items: [rec('old')] });
    const made = rec('new');
    answer(cmd, () => made);
    await expect(make()).resolves.toBe(made);
    made.name = 'changed by the caller';
    const ids = store.getState().items.map((x) => x.id);
    expect(ids).toEqual(at === 'front' ? ['new', 'old'] : ['old', 'new']);
    expect(store.getState().getById('new')).toEqual(rec('new'));
  });

  it('a refused create throws the text on and ends loading', async () => {
    refuse('create_app', 'Database error: full');
    await expect(useAppStore.getState().create({ name: 'n' })).rejects.toBe('Database error: full');
    expect(useAppStore.getState()).toMatchObject({ items: [], loading: false, error: 'Database error: full' });
  });
});

describe('open records', () => {
  const diagram = rec('d1', { diagram_type: 'flow' });
  const open = () => ({
    diagram,
    nodes: [rec('n1', { diagram_id: 'd1' }), rec('n2', { diagram_id: 'd1' }), rec('n3', { diagram_id: 'd1' })],
    edges: [
      rec('e12', { source_node_id: 'n1', target_node_id: 'n2' }),
      rec('e23', { source_node_id: 'n2', target_node_id: 'n3' }),
      rec('e31', { source_node_id: 'n3', target_node_id: 'n1' }),
    ],
  });

  it('a refused diagram update or delete brings back the list entry and the open diagram', async () => {
    useDiagramStore.setState({ items: [diagram, rec('d2')], currentDiagram: open() } as never);
    const before = useDiagramStore.getState();
    refuse('update_diagram', 'Entity not found: Diagram with id d1');
    const pending = useDiagramStore.getState().update('d1', { name: 'renamed' });
    expect(useDiagramStore.getState().currentDiagram?.diagram.name).toBe('renamed');
    await expect(pending).rejects.toBe('Entity not found: Diagram with id d1');
    expect(useDiagramStore.getState().currentDiagram).toEqual(before.currentDiagram);

    refuse('delete_diagram', 'Database error: busy');
    const deleting = useDiagramStore.getState().delete('d1');
    expect(useDiagramStore.getState().currentDiagram).toBeNull();
    await expect(deleting).rejects.toBe('Database error: busy');
    expect(useDiagramStore.getState().items).toEqual(before.items);
    expect(useDiagramStore.getState().currentDiagram).toEqual(before.currentDiagram);
  });

  it('deleting the open diagram clears it; deleting another leaves it open', async () => {
    useDiagramStore.setState({ items: [diagram, rec('d2')], currentDiagram: open() } as never);
    answer('delete_diagram', () => null);
    await useDiagramStore.getState().delete('d2');
    expect(useDiagramStore.getState().currentDiagram?.diagram.id).toBe('d1');
    await useDiagramStore.getState().delete('d1');
    expect(useDiagramStore.getState().currentDiagram).toBeNull();
  });

  it('deleteNode drops the node and every edge that touches it', async () => {
    useDiagramStore.setState({ currentDiagram: open() as never });
    answer('delete_diagram_node', () => null);
    await useDiagramStore.getState().deleteNode('n2');
    const d = useDiagramStore.getState().currentDiagram!;
    expect(d.nodes.map((n) => n.id)).toEqual(['n1', 'n3']);
    expect(d.edges.map((e) => e.id)).toEqual(['e31']);
  });

  it('addNode and addEdge change only the diagram they belong to', async () => {
    useDiagramStore.setState({ currentDiagram: open() as never });
    answer('create_diagram_node', (a) => rec('nX', a.newNode as object));
    answer('create_diagram_edge', (a) => rec('eX', a.newEdge as object));
    const elsewhere = await useDiagramStore.getState().addNode({ diagram_id: 'd2', node_type: 'note' });
    expect(elsewhere).toMatchObject({ id: 'nX', diagram_id: 'd2' });
    await useDiagramStore.getState().addEdge({ diagram_id: 'd2', source_node_id: 'n1', target_node_id: 'n3' });
    expect(useDiagramStore.getState().currentDiagram).toEqual(open());

    await useDiagramStore.getState().addNode({ diagram_id: 'd1', node_type: 'note' });
    await useDiagramStore.getState().addEdge({ diagram_id: 'd1', source_node_id: 'n1', target_node_id: 'nX' });
    expect(useDiagramStore.getState().currentDiagram!.nodes.at(-1)?.id).toBe('nX');
    expect(useDiagramStore.getState().currentDiagram!.edges.at(-1)?.id).toBe('eX');
  });

  it('node operations are not optimistic: a refusal changes nothing and is thrown on', async () => {
    useDiagramStore.setState({ currentDiagram: open() as never });
    refuse('update_diagram_node', 'Entity not found: DiagramNode with id n1');
    await expect(useDiagramStore.getState().updateNode('n1', { label: 'x' })).rejects.toBe(
      'Entity not found: DiagramNode with id n1',
    );
    expect(useDiagramStore.getState().currentDiagram).toEqual(open());
    expect(useDiagramStore.getState().error).toBe('Entity not found: DiagramNode with id n1');
  });

  it('architecture documents: a refused update brings currentDoc back; blocks replace only the open document', async () => {
    const doc = rec('doc1', { app_id: 'a1' });
    const blocks = [rec('b1', { doc_id: 'doc1' })];
    useArchitectureDocStore.setState({ items: [doc], currentDoc: { doc, blocks } } as never);
    refuse('update_architecture_doc', 'Entity not found: ArchitectureDoc with id doc1');
    await expect(useArchitectureDocStore.getState().update('doc1', { name: 'x' })).rejects.toBeTypeOf('string');
    expect(useArchitectureDocStore.getState().currentDoc).toEqual({ doc, blocks });

    answer('bulk_replace_architecture_doc_blocks', () => [rec('b2', { doc_id: 'doc2' })]);
    await useArchitectureDocStore.getState().bulkReplaceBlocks('doc2', []);
    expect(useArchitectureDocStore.getState().currentDoc?.blocks).toEqual(blocks);
    answer('bulk_replace_architecture_doc_blocks', () => [rec('b3', { doc_id: 'doc1' })]);
    await useArchitectureDocStore.getState().bulkReplaceBlocks('doc1', []);
    expect(useArchitectureDocStore.getState().currentDoc?.blocks.map((b) => b.id)).toEqual(['b3']);
  });
});

describe('recording control', () => {
  it('start puts the recording in front and marks it running; stop replaces it', async () => {
    useRecordingStore.setState({ items: [rec('old')] } as never);
    answer('start_recording', () => rec('r1', { status: 'recording' }));
    answer('stop_recording', () => rec('r1', { status: 'completed', duration_ms: 1200 }));
    await useRecordingStore.getState().startRecording({ appId: 'a1', explorationId: 't1' });
    expect(useRecordingStore.getState()).toMatchObject({ isRecording: true, currentRecordingId: 'r1', loading: false });
    expect(bridge.invoke.mock.calls[0][1]).toMatchObject({ appId: 'a1', testId: 't1' });
    await useRecordingStore.getState().stopRecording();
    expect(useRecordingStore.getState().items).toEqual([rec('r1', { status: 'completed', duration_ms: 1200 }), rec('old')]);
    expect(useRecordingStore.getState()).toMatchObject({ isRecording: false, currentRecordingId: null });
  });

  it('a refused start keeps the store as it was and throws on', async () => {
    refuse('start_recording', 'Internal error: A recording is already in progress');
    await expect(useRecordingStore.getState().startRecording()).rejects.toBe(
      'Internal error: A recording is already in progress',
    );
    expect(useRecordingStore.getState()).toMatchObject({ items: [], isRecording: false, loading: false });
  });

  it('checkRecordingStatus reads both answers, and swallows a failure without a trace', async () => {
    answer('is_recording', () => true);
    answer('get_current_recording_id', () => 'r7');
    await useRecordingStore.getState().checkRecordingStatus();
    expect(useRecordingStore.getState()).toMatchObject({ isRecording: true, currentRecordingId: 'r7' });

    refuse('get_current_recording_id', 'Internal error: lost');
    answer('is_recording', () => false);
    await expect(useRecordingStore.getState().checkRecordingStatus()).resolves.toBeUndefined();
    expect(useRecordingStore.getState()).toMatchObject({ isRecording: true, currentRecordingId: 'r7', error: null });
  });
});
