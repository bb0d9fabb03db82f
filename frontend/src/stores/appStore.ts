import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import { commandClient, type App, type AppFilter, type NewApp, type UpdateApp } from '@/api/commandClient';
import { recordOps, type RecordState } from './recordStore';

export interface AppStoreState extends RecordState<App> {
  filter: AppFilter;
  load(): Promise<void>;
  create(newApp: NewApp): Promise<App>;
  update(id: string, changes: UpdateApp): Promise<App>;
  delete(id: string): Promise<void>;
  getById(id: string): App | undefined;
}

const apps = commandClient.apps;

export const useAppStore = create<AppStoreState>()(
  immer((set, get) => {
    const ops = recordOps<AppStoreState, App>(set, get);
    return {
      items: [],
      filter: {},
      loading: false,
      error: null,
      load: () => ops.load(() => apps.list(get().filter)),
      create: (newApp) => ops.create(() => apps.create(newApp), 'front'),
      update: (id, changes) => ops.update(id, changes, () => apps.update(id, changes)),
      delete: (id) => ops.remove(id, () => apps.delete(id)),
      getById: ops.getById,
    };
  }),
);
