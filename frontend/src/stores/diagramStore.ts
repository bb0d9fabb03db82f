import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import {
  commandClient,
  type Diagram,
  type DiagramEdge,
  type DiagramNode,
  type DiagramWithData,
  type NewDiagram,
  type NewDiagramEdge,
  type NewDiagramNode,
  type NewNodeAttachment,
  type NodeAttachment,
  type UpdateDiagram,
  type UpdateDiagramNode,
} from '@/api/commandClient';
import { deepCopy } from '@/lib/utils';
import { recordOps, type RecordState } from './recordStore';

export interface DiagramStoreState extends RecordState<Diagram> {
  /** The diagram open in an editor, with its nodes and edges. */
  currentDiagram: DiagramWithData | null;
  loadByExploration(testId: string): Promise<void>;
  loadByArchitectureDoc(docId: string): Promise<void>;
  loadDiagram(id: string): Promise<DiagramWithData>;
  create(newDiagram: NewDiagram): Promise<Diagram>;
  update(id: string, changes: UpdateDiagram): Promise<Diagram>;
  delete(id: string): Promise<void>;
  getById(id: string): Diagram | undefined;
  // Not optimistic: the open diagram changes once the back end has answered.
  addNode(newNode: NewDiagramNode): Promise<DiagramNode>;
  updateNode(id: string, updates: UpdateDiagramNode): Promise<DiagramNode>;
  deleteNode(id: string): Promise<void>;
  addEdge(newEdge: NewDiagramEdge): Promise<DiagramEdge>;
  deleteEdge(id: string): Promise<void>;
  // Attachments are read by the views themselves and not kept here.
  addAttachment(newAttachment: NewNodeAttachment): Promise<NodeAttachment>;
  deleteAttachment(id: string): Promise<void>;
  listAttachments(nodeId: string): Promise<NodeAttachment[]>;
}

const diagrams = commandClient.diagrams;

export const useDiagramStore = create<DiagramStoreState>()(
  immer((set, get) => {
    const ops = recordOps<DiagramStoreState, Diagram>(set, get, { field: 'currentDiagram', record: 'diagram' });
    return {
      items: [],
      currentDiagram: null,
      loading: false,
      error: null,
      loadByExploration: (testId) => ops.load(() => diagrams.listByTest(testId)),
      loadByArchitectureDoc: (docId) => ops.load(() => diagrams.listByArchitectureDoc(docId)),
      loadDiagram: (id) =>
        ops.run(
          () => diagrams.getWithData(id),
          true,
          (d, answer) => {
            d.currentDiagram = deepCopy(answer);
          },
        ),
      create: (newDiagram) => ops.create(() => diagrams.create(newDiagram), 'front'),
      update: (id, changes) => ops.update(id, changes, () => diagrams.update(id, changes)),
      delete: (id) => ops.remove(id, () => diagrams.delete(id)),
      getById: ops.getById,

      addNode: (newNode) =>
        ops.run(
          () => diagrams.createNode(newNode),
          false,
          (d, node) => {
            if (d.currentDiagram?.diagram.id === newNode.diagram_id) d.currentDiagram.nodes.push(deepCopy(node));
          },
        ),

      updateNode: (id, updates) =>
        ops.run(
          () => diagrams.updateNode(id, updates),
          false,
          (d, node) => {
            const nodes = d.currentDiagram?.nodes;
            const i = nodes ? nodes.findIndex((n) => n.id === id) : -1;
            if (nodes && i >= 0) nodes[i] = deepCopy(node);
          },
        ),

      async deleteNode(id) {
        await ops.run(
          () => diagrams.deleteNode(id),
          false,
          (d) => {
            const open = d.currentDiagram;
            if (!open) return;
            // The back end drops the node's edges with it; so does the open copy.
            open.nodes = open.nodes.filter((n) => n.id !== id);
            open.edges = open.edges.filter((e) => e.source_node_id !== id && e.target_node_id !== id);
          },
        );
      },

      addEdge: (newEdge) =>
        ops.run(
          () => diagrams.createEdge(newEdge),
          false,
          (d, edge) => {
            if (d.currentDiagram?.diagram.id === newEdge.diagram_id) d.currentDiagram.edges.push(deepCopy(edge));
          },
        ),

      async deleteEdge(id) {
        await ops.run(
          () => diagrams.deleteEdge(id),
          false,
          (d) => {
            const open = d.currentDiagram;
            if (open) open.edges = open.edges.filter((e) => e.id !== id);
          },
        );
      },

      addAttachment: (newAttachment) => ops.run(() => diagrams.createAttachment(newAttachment), false),
      async deleteAttachment(id) {
        await ops.run(() => diagrams.deleteAttachment(id), false);
      },
      listAttachments: (nodeId) => ops.run(() => diagrams.listAttachments(nodeId), false),
    };
  }),
);
