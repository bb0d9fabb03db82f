import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import { commandClient, type NewTest, type Test, type TestFilter, type UpdateTest } from '@/api/commandClient';
import { recordOps, type RecordState } from './recordStore';

// Explorations are the back end's tests.
export interface ExplorationStoreState extends RecordState<Test> {
  filter: TestFilter;
  load(): Promise<void>;
  loadByApp(appId: string): Promise<void>;
  create(newTest: NewTest): Promise<Test>;
  update(id: string, changes: UpdateTest): Promise<Test>;
  delete(id: string): Promise<void>;
  getById(id: string): Test | undefined;
}

const tests = commandClient.tests;

export const useExplorationStore = create<ExplorationStoreState>()(
  immer((set, get) => {
    const ops = recordOps<ExplorationStoreState, Test>(set, get);
    return {
      items: [],
      filter: {},
      loading: false,
      error: null,
      load: () => ops.load(() => tests.list(get().filter)),
      loadByApp: (appId) =>
        ops.load(
          () => tests.listByApp(appId),
          (d) => {
            d.filter.app_id = appId;
          },
        ),
      create: (newTest) => ops.create(() => tests.create(newTest), 'front'),
      update: (id, changes) => ops.update(id, changes, () => tests.update(id, changes)),
      delete: (id) => ops.remove(id, () => tests.delete(id)),
      getById: ops.getById,
    };
  }),
);
