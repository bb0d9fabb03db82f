// The export indicator and the update banner in the real window: export
// events sent by the back end (through the automation seam) show up in the
// indicator, and the end of an export reaches the desktop notification.
import { afterEach, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, openKorva } from './lib.mjs';

const SHOTS = process.env.KORVA_SHOTS ?? '/tmp';

// A picture of the window once the last change has been painted.
async function shot(browser, name) {
  await new Promise((r) => setTimeout(r, 500));
  await browser.saveScreenshot(`${SHOTS}/${name}.png`);
}

// Makes the back end send one event to the page.
function emit(browser, event, payload) {
  return inPage(
    browser,
    (e, p) => window.webkit.messageHandlers.korvaTest.postMessage(JSON.stringify({ event: e, payload: p })),
    event,
    payload,
  );
}

// What the harness's recorders kept (automation only).
async function recorded(browser) {
  const r = await inPage(browser, async () => {
    const reply = JSON.parse(await window.webkit.messageHandlers.korvaSeams.postMessage(JSON.stringify({ seam: 'recorded' })));
    if (!reply.ok) throw reply.error;
    return reply.value;
  });
  assert.equal(r.ok, true, String(r.reason));
  return r.value;
}

const text = (browser, testId) =>
  browser.execute((id) => document.querySelector(`[data-testid="${id}"]`)?.textContent ?? null, testId);

const rowTexts = (browser) =>
  browser.execute(() => [...document.querySelectorAll('[data-testid="export-row"]')].map((r) => r.textContent));

// The indicator subscribes when it mounts; until then an event goes unheard,
// so "export-started" is repeated (it replaces its own record) until it shows.
async function startExport(browser, started) {
  await browser.waitUntil(
    async () => {
      await emit(browser, 'export-started', started);
      await new Promise((r) => setTimeout(r, 100));
      return (await rowTexts(browser)).length > 0;
    },
    { timeout: 10_000, timeoutMsg: 'the indicator never showed the started export' },
  );
}

const progress = (id, percent, remaining) => ({
  export_id: id,
  percent,
  stage: 'Encoding',
  current_frame: Math.round(percent * 3),
  total_frames: 300,
  fps: 29.5,
  elapsed_secs: 4.25,
  estimated_remaining_secs: remaining,
});

describe('export indicator', () => {
  let k;
  beforeEach(async () => {
    k = await openKorva();
  });
  afterEach(async () => {
    await k?.close();
    k = undefined;
  });

  test('an export runs to "Done!" and the desktop is told', async () => {
    const b = k.browser;
    const output = `${k.home.root}/Videos/Product Tour.mp4`;
    await startExport(b, { export_id: 'export_1', output_path: output, total_frames: 300, duration_ms: 10_000 });

    // Open by itself while running; no progress yet.
    assert.deepEqual(await rowTexts(b), ['Product Tour.mp40.0%Calculating...']);
    assert.match(await text(b, 'export-panel'), /^Exports/);

    await emit(b, 'export-progress', progress('export_1', 42.5, 75));
    await b.waitUntil(async () => (await rowTexts(b))[0]?.includes('42.5%'), { timeout: 5_000 });
    assert.deepEqual(await rowTexts(b), ['Product Tour.mp442.5%1:15 remaining']);
    await shot(b, 'korva-export-running');

    // Collapsed, it shows the whole percent.
    const close = await b.$('[data-testid="export-panel"] button[aria-label="Close"]');
    await close.click();
    await b.waitUntil(async () => (await text(b, 'export-indicator')) === '43%', { timeout: 5_000 });

    await emit(b, 'export-progress', progress('export_1', 100, 0));
    await emit(b, 'export-complete', { export_id: 'export_1', success: true, output_path: output, error: null });
    await b.waitUntil(async () => (await text(b, 'export-indicator')) === 'Done!', {
      timeout: 5_000,
      timeoutMsg: 'the indicator never said "Done!"',
    });
    await shot(b, 'korva-export-done');

    await b.waitUntil(async () => (await recorded(b)).notifications.length > 0, { timeout: 5_000 });
    assert.deepEqual((await recorded(b)).notifications, [
      { title: 'Export Complete', body: 'Your video has been exported successfully.' },
    ]);

    // Opened again: the finished row, then "Clear completed" empties it.
    await (await b.$('[data-testid="export-indicator"]')).click();
    assert.deepEqual(await rowTexts(b), ['Product Tour.mp4Completed in 0:04']);
    await (await b.$('button=Clear completed')).click();
    await b.waitUntil(async () => (await text(b, 'export-panel')) === null, { timeout: 5_000 });
  });

  test('a failed export says "Failed" with the back end\'s error, and so does the notification', async () => {
    const b = k.browser;
    await startExport(b, { export_id: 'export_2', output_path: 'C:\\Users\\me\\clip.mp4', total_frames: 30, duration_ms: 1000 });
    await emit(b, 'export-progress', progress('export_2', 12.25, null));
    await b.waitUntil(async () => (await rowTexts(b))[0] === 'clip.mp412.3%Calculating...', { timeout: 5_000 });
    await emit(b, 'export-complete', { export_id: 'export_2', success: false, output_path: null, error: 'FFmpeg failed: no space' });
    await b.waitUntil(async () => (await rowTexts(b))[0] === 'clip.mp4FFmpeg failed: no space', { timeout: 5_000 });
    await (await b.$('[data-testid="export-panel"] button[aria-label="Close"]')).click();
    await b.waitUntil(async () => (await text(b, 'export-indicator')) === 'Failed', { timeout: 5_000 });
    await b.waitUntil(async () => (await recorded(b)).notifications.length > 0, { timeout: 5_000 });
    assert.deepEqual((await recorded(b)).notifications, [{ title: 'Export Failed', body: 'FFmpeg failed: no space' }]);
  });

  test('the first update check fails without a reachable server and shows the failure card', async () => {
    const b = k.browser;
    await b.waitUntil(async () => (await text(b, 'update-banner')) !== null, {
      timeout: 20_000,
      timeoutMsg: 'no update banner after the first check',
    });
    const card = await text(b, 'update-banner');
    assert.match(card, /Update Failed/);
    assert.match(card, /Failed to check for updates/);

    // Banner and indicator share the corner: the banner stacks above the panel.
    await startExport(b, { export_id: 'export_3', output_path: '/v/tour.mp4', total_frames: 30, duration_ms: 1000 });
    const [banner, panel] = await b.execute(() =>
      ['update-banner', 'export-panel'].map((id) => {
        const r = document.querySelector(`[data-testid="${id}"]`).getBoundingClientRect();
        return { top: r.top, bottom: r.bottom, right: r.right, width: r.width };
      }),
    );
    const { innerWidth, innerHeight } = await b.execute(() => ({ innerWidth: window.innerWidth, innerHeight: window.innerHeight }));
    assert.ok(banner.bottom <= panel.top, `banner ${JSON.stringify(banner)} overlaps panel ${JSON.stringify(panel)}`);
    assert.deepEqual([banner.width, panel.width], [320, 320]);
    assert.deepEqual([innerWidth - panel.right, innerHeight - panel.bottom], [16, 16]);
    await shot(b, 'korva-update-failed');
    // The relaunch that "Restart Now" asks for is not granted to window main.
    const restart = await inPage(b, () => window.__KORVA__.invoke('plugin:process|restart'));
    assert.deepEqual(restart, { ok: false, reason: 'Command plugin:process|restart not allowed by ACL', isError: false, type: 'string' });

    await (await b.$('button=Dismiss')).click();
    await b.waitUntil(async () => (await text(b, 'update-banner')) === null, { timeout: 5_000 });
  });
});
