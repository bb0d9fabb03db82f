import { describe, expect, test } from 'vitest';
import { fileName, formatBytes, formatDuration } from './format';

describe('readable sizes', () => {
  test.each([
    [0, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1_048_576, '1 MB'],
    [5_347_737, '5.1 MB'],
    [3 * 1024 ** 3, '3 GB'],
    [2 * 1024 ** 4, '2048 GB'],
    [-5, '0 B'],
    [Number.NaN, '0 B'],
  ])('%d bytes -> %s', (n, text) => expect(formatBytes(n)).toBe(text));
});

describe('durations', () => {
  test.each([
    [0, '0:00'],
    [5, '0:05'],
    [59.9, '0:59'],
    [65, '1:05'],
    [600, '10:00'],
    [3599, '59:59'],
    [3600, '1:00:00'],
    [3725, '1:02:05'],
    [36_000 + 61, '10:01:01'],
    [-3, '0:00'],
    [Number.NaN, '0:00'],
  ])('%d s -> %s', (s, text) => expect(formatDuration(s)).toBe(text));
});

describe('file names', () => {
  test.each([
    ['/home/me/Videos/demo.mp4', 'demo.mp4'],
    ['C:\\Users\\me\\Videos\\demo final.mp4', 'demo final.mp4'],
    ['C:\\mixed/dir\\clip.webm', 'clip.webm'],
    ['plain.mp4', 'plain.mp4'],
    ['', 'Export'],
    [null, 'Export'],
    ['/videos/', 'Export'],
  ])('%s -> %s', (path, name) => expect(fileName(path)).toBe(name));
});
