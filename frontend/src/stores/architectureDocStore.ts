import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import {
  commandClient,
  type ArchitectureDoc,
  type ArchitectureDocBlock,
  type ArchitectureDocWithBlocks,
  type NewArchitectureDoc,
  type NewArchitectureDocBlock,
  type UpdateArchitectureDoc,
} from '@/api/commandClient';
import { deepCopy } from '@/lib/utils';
import { recordOps, type RecordState } from './recordStore';

export interface ArchitectureDocStoreState extends RecordState<ArchitectureDoc> {
  appId: string | null;
  /** The document open in the editor, with its blocks. */
  currentDoc: ArchitectureDocWithBlocks | null;
  loadByApp(appId: string): Promise<void>;
  loadDoc(id: string): Promise<ArchitectureDocWithBlocks>;
  /** New documents join the end, as the back end orders them. */
  create(newDoc: NewArchitectureDoc): Promise<ArchitectureDoc>;
  update(id: string, changes: UpdateArchitectureDoc): Promise<ArchitectureDoc>;
  delete(id: string): Promise<void>;
  getById(id: string): ArchitectureDoc | undefined;
  bulkReplaceBlocks(docId: string, blocks: NewArchitectureDocBlock[]): Promise<ArchitectureDocBlock[]>;
}

const docs = commandClient.architectureDocs;

export const useArchitectureDocStore = create<ArchitectureDocStoreState>()(
  immer((set, get) => {
    const ops = recordOps<ArchitectureDocStoreState, ArchitectureDoc>(set, get, {
      field: 'currentDoc',
      record: 'doc',
    });
    return {
      items: [],
      appId: null,
      currentDoc: null,
      loading: false,
      error: null,
      loadByApp: (appId) =>
        ops.load(
          () => docs.list(appId),
          (d) => {
            d.appId = appId;
          },
        ),
      loadDoc: (id) =>
        ops.run(
          () => docs.getWithBlocks(id),
          true,
          (d, answer) => {
            d.currentDoc = deepCopy(answer);
          },
        ),
      create: (newDoc) => ops.create(() => docs.create(newDoc), 'end'),
      update: (id, changes) => ops.update(id, changes, () => docs.update(id, changes)),
      delete: (id) => ops.remove(id, () => docs.delete(id)),
      getById: ops.getById,
      bulkReplaceBlocks: (docId, blocks) =>
        ops.run(
          () => docs.bulkReplaceBlocks(docId, blocks),
          false,
          (d, answer) => {
            if (d.currentDoc?.doc.id === docId) d.currentDoc.blocks = deepCopy(answer);
          },
        ),
    };
  }),
);
