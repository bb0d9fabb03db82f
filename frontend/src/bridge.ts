// The page's only road to the back end: the bridge that the shell injects
// before any script of the page runs.

export type Unlisten = () => void;

export interface KorvaEvent<T> {
  event: string;
  payload: T;
}

export interface DragDropEvent {
  type: 'enter' | 'over' | 'drop' | 'leave';
  paths: string[];
  position: { x: number; y: number };
}

interface KorvaBridge {
  invoke(cmd: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (e: KorvaEvent<unknown>) => void): Promise<Unlisten>;
  unlisten(event: string, eventId: number): Promise<void>;
  convertFileSrc(path: string): string;
  onDragDrop(handler: (e: DragDropEvent) => void): Promise<Unlisten>;
  mediaOrigin: string;
}

declare global {
  interface Window {
    __KORVA__?: KorvaBridge;
  }
}

function bridge(): KorvaBridge {
  const b = window.__KORVA__;
  if (!b) throw 'The Korva shell bridge is missing';
  return b;
}

// Resolves with the command's result; rejects with the error text.
export function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  return bridge().invoke(cmd, args) as Promise<T>;
}

export function listen<T>(event: string, handler: (e: KorvaEvent<T>) => void): Promise<Unlisten> {
  return bridge().listen(event, handler as (e: KorvaEvent<unknown>) => void);
}

export function onDragDrop(handler: (e: DragDropEvent) => void): Promise<Unlisten> {
  return bridge().onDragDrop(handler);
}

export function convertFileSrc(path: string): string {
  return bridge().convertFileSrc(path);
}

// An error shown to the user: an Error's message, else the value as text.
export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
