import { clsx, type ClassValue } from 'clsx';
import { twMerge } from 'tailwind-merge';

// Class names of a component: later utilities win over earlier ones.
export function cn(...inputs: ClassValue[]): string {
  return twMerge(clsx(inputs));
}

// Records enter a store only as copies of what the command layer returned,
// so no two stores ever share an object.
export function deepCopy<T>(value: T): T {
  if (value === null || value === undefined) return value;
  return JSON.parse(JSON.stringify(value)) as T;
}

// The text shown for a failure: an Error's message, else the value as text
// (the back end rejects with its error text).
export function errorText(e: unknown): string {
  return e instanceof Error ? e.message : String(e);
}
