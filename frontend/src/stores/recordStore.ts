// The steps every record store shares: loads that never throw, creates that
// add the answer, and optimistic updates and deletes that put the earlier
// state back when the back end refuses. Whatever enters a store is a copy,
// so no store shares an object with a caller, the command layer or another
// store (immer freezes what it holds).
import type { Draft } from 'immer';
import { deepCopy, errorText } from '@/lib/utils';

export interface RecordState<R> {
  items: R[];
  loading: boolean;
  error: string | null;
}

export interface HasId {
  id: string;
}

export type Mutate<S> = (recipe: (draft: Draft<S>) => void) => void;

// An open composite answer (a diagram with its nodes and edges, a document
// with its blocks): the state field that holds it and its record's key.
export interface OpenSlot {
  field: string;
  record: string;
}

type Loose = Record<string, unknown>;

// Copies the changes the back end will apply: it keeps a column whose new
// value is absent or null, so the optimistic view does the same.
function mergeChanges(target: Loose, changes: object) {
  for (const [key, value] of Object.entries(deepCopy(changes) as Loose)) {
    if (value !== undefined && value !== null) target[key] = value;
  }
}

export function recordOps<S extends RecordState<R>, R extends HasId>(
  set: Mutate<S>,
  get: () => S,
  open?: OpenSlot,
) {
  // The generic helper reaches into drafts by field name; each store keeps
  // its own precise types.
  const mutate = (recipe: (d: RecordState<R> & Loose) => void) =>
    set((draft) => recipe(draft as unknown as RecordState<R> & Loose));

  const openComposite = (s: object): Loose | null =>
    open ? (((s as Loose)[open.field] as Loose | null | undefined) ?? null) : null;
  const openRecord = (s: object): HasId | null => {
    const c = openComposite(s);
    return c && open ? ((c[open.record] as HasId | undefined) ?? null) : null;
  };

  // Runs a command, keeping the failure's text and passing it on; with
  // `loading` the flag spans the call.
  async function run<T>(command: () => Promise<T>, loading: boolean, after?: (d: Draft<S>, answer: T) => void) {
    if (loading) {
      mutate((d) => {
        d.loading = true;
        d.error = null;
      });
    }
    try {
      const answer = await command();
      set((d) => {
        if (after) after(d, answer);
        if (loading) (d as unknown as RecordState<R>).loading = false;
      });
      return answer;
    } catch (e) {
      mutate((d) => {
        d.error = errorText(e);
        if (loading) d.loading = false;
      });
      throw e;
    }
  }

  return {
    run,

    async load(list: () => Promise<R[]>, before?: (d: Draft<S>) => void): Promise<void> {
      set((d) => {
        before?.(d);
        const r = d as unknown as RecordState<R>;
        r.loading = true;
        r.error = null;
      });
      try {
        const answer = await list();
        mutate((d) => {
          d.items = deepCopy(answer) ?? [];
          d.loading = false;
        });
      } catch (e) {
        mutate((d) => {
          d.error = errorText(e);
          d.loading = false;
        });
      }
    },

    create(send: () => Promise<R>, at: 'front' | 'end'): Promise<R> {
      return run(send, true, (d, record) => {
        const items = (d as unknown as RecordState<R>).items;
        if (at === 'front') items.unshift(deepCopy(record));
        else items.push(deepCopy(record));
      });
    },

    async update(id: string, changes: object, send: () => Promise<R>): Promise<R> {
      const before = get();
      const previousItem = before.items.find((x) => x.id === id);
      const previousOpen = openRecord(before)?.id === id ? openRecord(before) : null;
      mutate((d) => {
        const item = d.items.find((x) => x.id === id);
        if (item) mergeChanges(item as unknown as Loose, changes);
        const record = openRecord(d);
        if (record?.id === id) mergeChanges(record as unknown as Loose, changes);
      });
      try {
        const answer = await send();
        mutate((d) => {
          const i = d.items.findIndex((x) => x.id === id);
          if (i >= 0) d.items[i] = deepCopy(answer);
          const c = openComposite(d);
          if (open && c && openRecord(d)?.id === id) c[open.record] = deepCopy(answer);
        });
        return answer;
      } catch (e) {
        mutate((d) => {
          // Only this record goes back, so work that finished meanwhile stays.
          const i = d.items.findIndex((x) => x.id === id);
          if (i >= 0 && previousItem) d.items[i] = previousItem;
          const c = openComposite(d);
          if (open && c && previousOpen && openRecord(d)?.id === id) c[open.record] = previousOpen;
          d.error = errorText(e);
        });
        throw e;
      }
    },

    async remove(id: string, send: () => Promise<unknown>): Promise<void> {
      const before = get();
      const index = before.items.findIndex((x) => x.id === id);
      const previousItem = index >= 0 ? before.items[index] : undefined;
      const previousOpen = openRecord(before)?.id === id ? openComposite(before) : null;
      mutate((d) => {
        d.items = d.items.filter((x) => x.id !== id);
        if (open && previousOpen) d[open.field] = null;
      });
      try {
        await send();
      } catch (e) {
        mutate((d) => {
          if (previousItem && !d.items.some((x) => x.id === id)) {
            d.items.splice(Math.min(index, d.items.length), 0, previousItem);
          }
          // Unless the user has opened something else in the meantime.
          if (open && previousOpen && openComposite(d) === null) d[open.field] = previousOpen;
          d.error = errorText(e);
        });
        throw e;
      }
    },

    getById(id: string): R | undefined {
      return get().items.find((x) => x.id === id);
    },
  };
}
