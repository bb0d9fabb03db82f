import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import { commandClient, type Feature, type NewFeature, type UpdateFeature } from '@/api/commandClient';
import { recordOps, type RecordState } from './recordStore';

export interface FeatureStoreState extends RecordState<Feature> {
  currentAppId: string | null;
  loadByApp(appId: string): Promise<void>;
  /** New features join the end of the board, as the back end numbers them. */
  create(newFeature: NewFeature): Promise<Feature>;
  update(id: string, changes: UpdateFeature): Promise<Feature>;
  delete(id: string): Promise<void>;
  getById(id: string): Feature | undefined;
}

const features = commandClient.features;

export const useFeatureStore = create<FeatureStoreState>()(
  immer((set, get) => {
    const ops = recordOps<FeatureStoreState, Feature>(set, get);
    return {
      items: [],
      currentAppId: null,
      loading: false,
      error: null,
      loadByApp: (appId) =>
        ops.load(
          () => features.listByApp(appId),
          (d) => {
            d.currentAppId = appId;
          },
        ),
      create: (newFeature) => ops.create(() => features.create(newFeature), 'end'),
      update: (id, changes) => ops.update(id, changes, () => features.update(id, changes)),
      delete: (id) => ops.remove(id, () => features.delete(id)),
      getById: ops.getById,
    };
  }),
);
