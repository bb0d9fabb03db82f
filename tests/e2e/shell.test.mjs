// The road from the page to the back end and back, in the real window.
import { afterEach, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { mkdirSync, writeFileSync } from 'node:fs';
import { freshHome, inPage, openKorva, runKorvaOnce } from './lib.mjs';

describe('the window and its page', () => {
  // A fresh program on a fresh data folder for every test.
  let k;
  beforeEach(async () => {
    k = await openKorva();
  });
  afterEach(async () => {
    await k?.close();
    k = undefined;
  });

  test('get_app_info through the bridge answers the test\'s data folder', async () => {
    const r = await inPage(k.browser, () => window.__KORVA__.invoke('get_app_info'));
    assert.deepEqual(r, { ok: true, value: { name: 'Korva', version: '0.1.0', data_dir: k.home.appDir } });
    // The page's own bundled scripts ran under the policy and replaced the pre-rendered markup.
    assert.equal(await k.browser.getTitle(), 'Korva - Build Orvent');
    const page = await inPage(k.browser, () => ({
      shell: document.querySelector('#root > [data-testid="app-shell"]') !== null,
      scripts: Array.from(document.scripts).map((s) => ({ src: new URL(s.src, location.href).pathname, inline: !s.src })),
    }));
    assert.equal(page.value.shell, true);
    assert.ok(page.value.scripts.length > 0 && page.value.scripts.every((s) => !s.inline), JSON.stringify(page.value));
  });

  test('failures reject with the plain error text', async () => {
    const nope = await inPage(k.browser, () => window.__KORVA__.invoke('nope'));
    assert.deepEqual(nope, { ok: false, reason: 'Command nope not found', isError: false, type: 'string' });
    const bad = await inPage(k.browser, () => window.__KORVA__.invoke('greet', { name: 5 }));
    assert.equal(bad.ok, false);
    assert.equal(bad.type, 'string');
    assert.equal(bad.reason, 'invalid args `name` for command `greet`: invalid type: integer `5`, expected a borrowed string');
    const plugin = await inPage(k.browser, () => window.__KORVA__.invoke('plugin:fs|remove', { path: '/' }));
    assert.deepEqual(plugin, { ok: false, reason: 'Command plugin:fs|remove not allowed by ACL', isError: false, type: 'string' });
  });

  test('commands and plug-ins answer values', async () => {
    const r = await inPage(k.browser, async () => [
      await window.__KORVA__.invoke('greet', { name: 'Ada' }),
      await window.__KORVA__.invoke('plugin:app|version'),
    ]);
    assert.deepEqual(r, { ok: true, value: ['Hello, Ada! Welcome to Korva.', '0.1.2'] });
  });

  test('an event sent by the back end reaches the page listeners, until they unlisten', async () => {
    const r = await inPage(k.browser, async () => {
      // Two listeners of the same event, as the export store and a view may be.
      const got = [];
      const other = [];
      const stop = await window.__KORVA__.listen('export-progress', (e) => got.push(e));
      const stopOther = await window.__KORVA__.listen('export-progress', (e) => other.push(e));
      const emit = (payload) =>
        window.webkit.messageHandlers.korvaTest.postMessage(JSON.stringify({ event: 'export-progress', payload }));
      const arrived = (list, n) =>
        new Promise((ok, fail) => {
          const t0 = Date.now();
          const tick = () => (list.length >= n ? ok() : Date.now() - t0 > 5000 ? fail('timed out') : setTimeout(tick, 20));
          tick();
        });
      emit({ exportId: 'x', percent: 42.5 });
      await arrived(got, 1);
      await arrived(other, 1);
      await stop();
      emit({ exportId: 'x', percent: 99 });
      await arrived(other, 2);
      await new Promise((ok) => setTimeout(ok, 300));
      await stopOther();
      return { got, other };
    });
    const first = { event: 'export-progress', payload: { exportId: 'x', percent: 42.5 } };
    const second = { event: 'export-progress', payload: { exportId: 'x', percent: 99 } };
    // The one that unlistened heard only the first; the other one both.
    assert.deepEqual(r, { ok: true, value: { got: [first], other: [first, second] } });
  });

  test('files dropped on the window reach the page with their local paths', async () => {
    const files = ['/tmp/korva drop/a.png', join(k.home.appDir, 'recordings', 'b ü.mp4')];
    await inPage(k.browser, async () => {
      window.__drops = [];
      await window.__KORVA__.onDragDrop((e) => window.__drops.push(e));
    });
    const rect = await k.browser.getWindowRect();
    const middle = [Math.round(rect.x + rect.width / 2), Math.round(rect.y + rect.height / 2)];
    execFileSync('/usr/bin/python3', [join(import.meta.dirname, 'drag-files.py'), ...middle.map(String), ...files], {
      timeout: 20_000,
    });
    const r = await inPage(k.browser, async () => {
      const t0 = Date.now();
      while (!window.__drops.some((e) => e.type === 'drop') && Date.now() - t0 < 5000) {
        await new Promise((ok) => setTimeout(ok, 20));
      }
      return window.__drops;
    });
    assert.equal(r.ok, true);
    const types = r.value.map((e) => e.type);
    assert.equal(types[0], 'enter', types.join());
    assert.equal(types.at(-1), 'drop', types.join());
    assert.ok(!types.includes('leave'), types.join());
    assert.deepEqual(r.value[0].paths, files);
    const drop = r.value.at(-1);
    assert.deepEqual(drop.paths, files);
    assert.ok(drop.position.x > 0 && drop.position.y > 0, JSON.stringify(drop.position));
  });

  test('a fetch to an origin the policy does not list is refused', async () => {
    const r = await inPage(k.browser, async () => {
      const violations = [];
      document.addEventListener('securitypolicyviolation', (e) =>
        violations.push({ directive: e.violatedDirective, blocked: e.blockedURI }),
      );
      let fetched;
      try {
        await fetch('https://example.invalid/data.json');
        fetched = 'fetched';
      } catch (e) {
        fetched = 'refused';
      }
      await new Promise((ok) => setTimeout(ok, 200));
      return { fetched, violations };
    });
    assert.equal(r.ok, true);
    assert.equal(r.value.fetched, 'refused');
    assert.ok(
      r.value.violations.some((v) => v.directive.startsWith('connect-src') && v.blocked.includes('example.invalid')),
      JSON.stringify(r.value.violations),
    );
  });

  test('a video in the data folder loads its metadata and seeks', async () => {
    const file = join(k.home.appDir, 'recordings', 'clip.mp4');
    execFileSync('ffmpeg', [
      '-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'testsrc=size=320x240:rate=25:duration=3',
      '-pix_fmt', 'yuv420p', '-c:v', 'libx264', '-movflags', '+faststart', file,
    ]);
    const r = await inPage(
      k.browser,
      (path) =>
        new Promise((ok, fail) => {
          const v = document.createElement('video');
          v.muted = true;
          v.preload = 'auto';
          const timer = setTimeout(() => fail(`timed out (readyState ${v.readyState}, error ${v.error && v.error.code})`), 15000);
          v.onerror = () => fail(`media error ${v.error && v.error.code}: ${v.error && v.error.message}`);
          v.onloadedmetadata = () => {
            const meta = { duration: v.duration, width: v.videoWidth, height: v.videoHeight };
            v.onseeked = () => {
              clearTimeout(timer);
              ok({ ...meta, at: v.currentTime, src: v.src });
            };
            v.currentTime = 2;
          };
          v.src = window.__KORVA__.convertFileSrc(path);
          document.body.appendChild(v);
        }),
      file,
    );
    assert.equal(r.ok, true, JSON.stringify(r));
    assert.ok(Math.abs(r.value.duration - 3) < 0.2, JSON.stringify(r.value));
    assert.equal(r.value.width, 320);
    assert.ok(Math.abs(r.value.at - 2) < 0.1, JSON.stringify(r.value));
    assert.match(r.value.src, /^http:\/\/127\.0\.0\.1:\d+\/[0-9a-f]{64}\//);
  });

  test('an image of the data folder is shown, and a URL without the token is not', async () => {
    const file = join(k.home.appDir, 'screenshots', 'shot.png');
    execFileSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'lavfi', '-i', 'color=c=red:s=64x48', '-frames:v', '1', file]);
    const r = await inPage(
      k.browser,
      async (path) => {
        const load = (src) =>
          new Promise((ok) => {
            const img = new Image();
            // As the screenshot editor loads it: readable back from a canvas.
            img.crossOrigin = 'anonymous';
            img.onload = () => {
              const canvas = document.createElement('canvas');
              canvas.width = img.naturalWidth;
              canvas.height = img.naturalHeight;
              const g = canvas.getContext('2d');
              g.drawImage(img, 0, 0);
              let pixel;
              try {
                pixel = Array.from(g.getImageData(1, 1, 1, 1).data).join(',');
              } catch (e) {
                pixel = `tainted: ${e.message}`;
              }
              ok(`${img.naturalWidth}x${img.naturalHeight} ${pixel}`);
            };
            img.onerror = () => ok('error');
            img.src = src;
          });
        const good = window.__KORVA__.convertFileSrc(path);
        const tokenless = `${window.__KORVA__.mediaOrigin}/${encodeURIComponent(path)}`;
        return [await load(good), await load(tokenless)];
      },
      file,
    );
    assert.equal(r.ok, true);
    assert.equal(r.value[1], 'error');
    assert.match(r.value[0], /^64x48 2\d\d,\d{1,2},\d{1,2},255$/); // red, read back through CORS
  });
});

describe('window main', () => {
  test('opens centred at 1200 x 800 and cannot be made smaller than 900 x 600', async () => {
    const k = await openKorva();
    try {
      const rect = await k.browser.getWindowRect();
      assert.deepEqual({ w: rect.width, h: rect.height }, { w: 1200, h: 800 });
      const screen = await k.browser.execute(() => ({ w: window.screen.width, h: window.screen.height }));
      // Centred; a window manager's title bar may shift it a little.
      assert.ok(Math.abs(rect.x - (screen.w - 1200) / 2) <= 40, JSON.stringify({ rect, screen }));
      assert.ok(Math.abs(rect.y - (screen.h - 800) / 2) <= 40, JSON.stringify({ rect, screen }));
      await k.browser.setWindowRect(null, null, 500, 300);
      const small = await k.browser.getWindowRect();
      assert.ok(small.width >= 900 && small.height >= 600, JSON.stringify(small));
    } finally {
      await k.close();
    }
  });
});

describe('pages of other origins', () => {
  test('get no bridge, and their messages are refused', async () => {
    const k = await openKorva();
    try {
      await k.browser.url('about:blank');
      const r = await inPage(k.browser, async () => {
        const bridge = typeof window.__KORVA__;
        const text = await window.webkit.messageHandlers.korva.postMessage(JSON.stringify({ cmd: 'get_app_info', args: {} }));
        return { bridge, reply: JSON.parse(text) };
      });
      assert.deepEqual(r, {
        ok: true,
        value: { bridge: 'undefined', reply: { ok: false, error: "messages are accepted only from the app's own pages" } },
      });
    } finally {
      await k.close();
    }
  });
});

describe('start-up', () => {
  test('each session starts on its own fresh data folder with the four folders', async () => {
    const k = await openKorva();
    try {
      const r = await inPage(k.browser, () => window.__KORVA__.invoke('get_app_info'));
      assert.equal(r.value.data_dir, k.home.appDir);
      const { readdirSync } = await import('node:fs');
      const entries = readdirSync(k.home.appDir);
      for (const name of ['recordings', 'screenshots', 'exports', 'backups', 'korva.db']) {
        assert.ok(entries.includes(name), `${name} in ${entries}`);
      }
    } finally {
      await k.close();
    }
  });

  test('without a home folder start-up ends with "Failed to get app data dir"', () => {
    const r = runKorvaOnce({ HOME: undefined, XDG_DATA_HOME: undefined });
    assert.notEqual(r.status, 0);
    assert.match(r.stderr, /^Failed to get app data dir: /m);
  });

  test('a broken korva.db ends start-up with "Failed to initialize database"', () => {
    const home = freshHome();
    try {
      mkdirSync(home.appDir, { recursive: true });
      writeFileSync(join(home.appDir, 'korva.db'), 'not a database '.repeat(400));
      const r = runKorvaOnce({ XDG_DATA_HOME: home.dataHome, XDG_CACHE_HOME: home.cacheHome });
      assert.notEqual(r.status, 0);
      assert.match(r.stderr, /^Failed to initialize database: /m);
    } finally {
      home.remove();
    }
  });
});
