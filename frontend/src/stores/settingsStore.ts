// The settings table mirrored in memory. Writes change the mirror first so
// every view sees a choice at once; a refused write puts the old entry back
// and rethrows for the caller to report.
import { create } from 'zustand';
import { immer } from 'zustand/middleware/immer';
import { commandClient } from '@/api/commandClient';
import { errorText } from '@/lib/utils';

export interface SettingsState {
  items: Record<string, string>;
  loading: boolean;
  error: string | null;

  load(): Promise<void>;
  get(key: string): Promise<string | null>;
  set(key: string, value: string): Promise<void>;
  delete(key: string): Promise<void>;
  getBool(key: string): Promise<boolean | null>;
  setBool(key: string, flag: boolean): Promise<void>;
  getInt(key: string): Promise<number | null>;
  setInt(key: string, value: number): Promise<void>;
  clearError(): void;
}

const settings = commandClient.settings;

export const useSettingsStore = create<SettingsState>()(
  immer((setState, getState) => {
    const fail = (e: unknown) => {
      setState((s) => {
        s.error = errorText(e);
      });
    };

    // `next` undefined removes the key. On failure the key gets back exactly
    // what it had: its old value, or no entry at all.
    async function optimistic(key: string, next: string | undefined, send: () => Promise<unknown>) {
      const had = Object.prototype.hasOwnProperty.call(getState().items, key);
      const previous = getState().items[key];
      setState((s) => {
        if (next === undefined) delete s.items[key];
        else s.items[key] = next;
      });
      try {
        await send();
      } catch (e) {
        setState((s) => {
          if (had) s.items[key] = previous;
          else delete s.items[key];
          s.error = errorText(e);
        });
        throw e;
      }
    }

    async function ask<R>(read: () => Promise<R>): Promise<R> {
      try {
        return await read();
      } catch (e) {
        fail(e);
        throw e;
      }
    }

    return {
      items: {},
      loading: false,
      error: null,

      async load() {
        setState((s) => {
          s.loading = true;
          s.error = null;
        });
        try {
          const rows = await settings.getAll();
          setState((s) => {
            s.items = Object.fromEntries(rows.map((r) => [r.key, r.value]));
            s.loading = false;
          });
        } catch (e) {
          setState((s) => {
            s.error = errorText(e);
            s.loading = false;
          });
        }
      },

      async get(key) {
        const items = getState().items;
        if (Object.prototype.hasOwnProperty.call(items, key)) return items[key];
        const value = await ask(() => settings.get(key));
        // An absent key stays absent, so the next read asks the back end again.
        if (value !== null && value !== undefined) {
          setState((s) => {
            s.items[key] = value;
          });
        }
        return value ?? null;
      },

      set: (key, value) => optimistic(key, value, () => settings.set(key, value)),
      delete: (key) => optimistic(key, undefined, () => settings.delete(key)),
      getBool: (key) => ask(() => settings.getBool(key)),
      setBool: (key, flag) => optimistic(key, flag ? 'true' : 'false', () => settings.setBool(key, flag)),
      getInt: (key) => ask(() => settings.getInt(key)),
      setInt: (key, value) => optimistic(key, String(value), () => settings.setInt(key, value)),

      clearError() {
        setState((s) => {
          s.error = null;
        });
      },
    };
  }),
);
