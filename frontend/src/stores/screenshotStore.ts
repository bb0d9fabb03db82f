import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import {
  commandClient,
  type NewScreenshot,
  type Screenshot,
  type ScreenshotFilter,
  type UpdateScreenshot,
} from '@/api/commandClient';
import { deepCopy } from '@/lib/utils';
import { recordOps, type RecordState } from './recordStore';

export interface ScreenshotStoreState extends RecordState<Screenshot> {
  filter: ScreenshotFilter;
  /** A given filter becomes the stored one; without one the stored filter is used. */
  load(filter?: ScreenshotFilter): Promise<void>;
  loadByApp(appId: string): Promise<void>;
  create(newScreenshot: NewScreenshot): Promise<Screenshot>;
  update(id: string, changes: UpdateScreenshot): Promise<Screenshot>;
  delete(id: string): Promise<void>;
  getById(id: string): Screenshot | undefined;
}

const screenshots = commandClient.screenshots;

export const useScreenshotStore = create<ScreenshotStoreState>()(
  immer((set, get) => {
    const ops = recordOps<ScreenshotStoreState, Screenshot>(set, get);
    const loadWith = (filter: ScreenshotFilter | undefined) =>
      ops.load(
        () => screenshots.list(get().filter),
        (d) => {
          if (filter) d.filter = deepCopy(filter);
        },
      );
    return {
      items: [],
      filter: {},
      loading: false,
      error: null,
      load: (filter) => loadWith(filter),
      loadByApp: (appId) => loadWith({ app_id: appId }),
      create: (newScreenshot) => ops.create(() => screenshots.create(newScreenshot), 'front'),
      update: (id, changes) => ops.update(id, changes, () => screenshots.update(id, changes)),
      delete: (id) => ops.remove(id, () => screenshots.delete(id)),
      getById: ops.getById,
    };
  }),
);
