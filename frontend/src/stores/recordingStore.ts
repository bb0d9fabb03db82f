import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import {
  commandClient,
  type NewRecording,
  type Recording,
  type RecordingFilter,
  type StartRecordingOptions,
  type UpdateRecording,
} from '@/api/commandClient';
import { deepCopy } from '@/lib/utils';
import { recordOps, type RecordState } from './recordStore';

export interface RecordingStoreState extends RecordState<Recording> {
  filter: RecordingFilter;
  isRecording: boolean;
  currentRecordingId: string | null;
  load(): Promise<void>;
  loadByExploration(testId: string): Promise<void>;
  loadByApp(appId: string): Promise<void>;
  create(newRecording: NewRecording): Promise<Recording>;
  update(id: string, changes: UpdateRecording): Promise<Recording>;
  delete(id: string): Promise<void>;
  getById(id: string): Recording | undefined;
  startRecording(options?: StartRecordingOptions): Promise<Recording>;
  stopRecording(): Promise<Recording>;
  /** The discarded record stays listed until the next load. */
  cancelRecording(): Promise<void>;
  /** Picks up a recording that is still running; failures change nothing. */
  checkRecordingStatus(): Promise<void>;
}

const recordings = commandClient.recordings;
const capture = commandClient.capture;

export const useRecordingStore = create<RecordingStoreState>()(
  immer((set, get) => {
    const ops = recordOps<RecordingStoreState, Recording>(set, get);
    return {
      items: [],
      filter: {},
      isRecording: false,
      currentRecordingId: null,
      loading: false,
      error: null,
      load: () => ops.load(() => recordings.list(get().filter)),
      loadByExploration: (testId) =>
        ops.load(
          () => recordings.listByTest(testId),
          (d) => {
            d.filter.test_id = testId;
          },
        ),
      loadByApp: (appId) =>
        ops.load(
          () => recordings.list({ app_id: appId }),
          (d) => {
            d.filter = { app_id: appId };
          },
        ),
      create: (newRecording) => ops.create(() => recordings.create(newRecording), 'front'),
      update: (id, changes) => ops.update(id, changes, () => recordings.update(id, changes)),
      delete: (id) => ops.remove(id, () => recordings.delete(id)),
      getById: ops.getById,

      startRecording: (options = {}) =>
        ops.run(
          () => capture.startRecording(options),
          true,
          (d, recording) => {
            d.items.unshift(deepCopy(recording));
            d.isRecording = true;
            d.currentRecordingId = recording.id;
          },
        ),

      stopRecording: () =>
        ops.run(
          () => capture.stopRecording(),
          true,
          (d, recording) => {
            const i = d.items.findIndex((x) => x.id === recording.id);
            if (i >= 0) d.items[i] = deepCopy(recording);
            d.isRecording = false;
            d.currentRecordingId = null;
          },
        ),

      async cancelRecording() {
        await ops.run(
          () => capture.cancelRecording(),
          true,
          (d) => {
            d.isRecording = false;
            d.currentRecordingId = null;
          },
        );
      },

      async checkRecordingStatus() {
        try {
          const running = await capture.isRecording();
          const id = await capture.getCurrentRecordingId();
          set((d) => {
            d.isRecording = running;
            d.currentRecordingId = id;
          });
        } catch {
          // A status probe the back end cannot answer leaves what we knew.
        }
      },
    };
  }),
);
