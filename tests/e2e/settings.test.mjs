// The settings view in the real window, each test on a fresh data folder:
// the defaults, a stored switch, a built-in theme that outlives a reload,
// and a theme file chosen through the page's own file chooser (under WebDriver
// the driver answers that chooser: its file upload stands in for the user).
import { afterEach, beforeEach, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inPage, openKorva, waitForPage } from './lib.mjs';

const SHOTS = process.env.KORVA_SHOTS ?? '/tmp';

async function shot(browser, name) {
  // Transitions run slowly on the virtual display; wait for the last frame.
  await new Promise((r) => setTimeout(r, 2000));
  await browser.saveScreenshot(`${SHOTS}/${name}.png`);
}

async function getSetting(browser, key) {
  const r = await inPage(browser, (k) => window.__KORVA__.invoke('get_setting', { key: k }), key);
  assert.equal(r.ok, true, String(r.reason));
  return r.value;
}

const rootTheme = (browser) => browser.execute(() => document.documentElement.getAttribute('data-theme'));

async function openSettings(browser) {
  await browser.$('button[aria-label="Settings"]').click();
  await browser.$('[data-testid="settings-view"]').waitForExist({ timeout: 5_000 });
  // The stored rows have arrived once the switches take clicks.
  await browser.waitUntil(async () => (await browser.$('[role="switch"]').getAttribute('disabled')) === null, {
    timeout: 5_000,
  });
}

const button = (browser, name) => browser.$(`button=${name}`);
const byLabel = (browser, label) => browser.$(`[aria-label="${label}"]`);

async function openGallery(browser) {
  await button(browser, 'Change Theme').click();
  await browser.$('[data-testid="theme-gallery"]').waitForDisplayed({ timeout: 5_000 });
}

describe('the settings view', () => {
  let k;
  beforeEach(async () => {
    k = await openKorva();
  });
  afterEach(async () => {
    await k?.close();
  });

  test('shows the defaults and stores a toggled switch', async () => {
    const b = k.browser;
    await openSettings(b);
    const state = await b.execute(() => {
      const pressed = (t) =>
        [...document.querySelectorAll('button[aria-pressed]')].find((x) => x.textContent === t)?.getAttribute('aria-pressed');
      const sw = (label) => document.querySelector(`[role="switch"][aria-labelledby="${label}"]`)?.getAttribute('aria-checked');
      return {
        title: document.querySelector('h1')?.textContent,
        png: pressed('PNG'),
        jpg: pressed('JPG'),
        mov: pressed('MOV'),
        mp4: pressed('MP4'),
        audio: sw('record-audio-title'),
        cursor: sw('show-cursor-title'),
      };
    });
    assert.deepEqual(state, { title: 'Settings', png: 'true', jpg: 'false', mov: 'true', mp4: 'false', audio: 'false', cursor: 'true' });
    await shot(b, 'settings-view');
    await b.execute(() => {
      const view = document.querySelector('[data-testid="settings-view"]');
      view.scrollTop = view.scrollHeight;
    });
    await shot(b, 'settings-view-end');
    // Back to the top: scrolled into view from below, a switch would sit under the sticky header.
    await b.execute(() => {
      document.querySelector('[data-testid="settings-view"]').scrollTop = 0;
    });

    await b.$('[role="switch"][aria-labelledby="show-cursor-title"]').click();
    await b.waitUntil(async () => (await getSetting(b, 'show_cursor')) === 'false', { timeout: 5_000 });
    await b.$('[role="switch"][aria-labelledby="record-audio-title"]').click();
    await b.waitUntil(async () => (await getSetting(b, 'record_audio')) === 'true', { timeout: 5_000 });
    await button(b, 'JPG').click();
    await b.waitUntil(async () => (await getSetting(b, 'screenshot_format')) === 'jpg', { timeout: 5_000 });
  });

  test('an applied built-in theme colours the page and survives a reload', async () => {
    const b = k.browser;
    await openSettings(b);
    assert.equal(await rootTheme(b), 'dark');
    await openGallery(b);
    await byLabel(b, 'Tokyo Night theme').click();
    await shot(b, 'theme-gallery');
    await button(b, 'Apply Theme').click();
    await b.$('[data-testid="theme-gallery"]').waitForExist({ reverse: true, timeout: 5_000 });

    assert.equal(await rootTheme(b), 'tokyo-night');
    assert.equal(await b.execute(() => getComputedStyle(document.body).backgroundColor), 'rgb(26, 27, 38)');
    await b.waitUntil(async () => (await getSetting(b, 'theme.active')) === 'tokyo-night', { timeout: 5_000 });

    await b.refresh();
    await waitForPage(b);
    await b.waitUntil(async () => (await rootTheme(b)) === 'tokyo-night', { timeout: 5_000 });
    assert.equal(await b.execute(() => getComputedStyle(document.body).backgroundColor), 'rgb(26, 27, 38)');
    // A fresh page opens at home; the theme shows there too.
    await openSettings(b);
    assert.equal(await b.$('[data-testid="active-theme-name"]').getText(), 'Tokyo Night');
  });

  test('a theme file chosen through the file chooser is listed under Custom', async () => {
    const b = k.browser;
    const dir = mkdtempSync(join(tmpdir(), 'korva-theme-'));
    try {
      const file = join(dir, 'ocean.json');
      writeFileSync(
        file,
        JSON.stringify({
          name: 'Ocean Blue',
          description: 'Deep water',
          colors: {
            surfacePrimary: '#0b1a2b',
            surfaceSecondary: '#12263d',
            textPrimary: '#e6f1ff',
            textSecondary: '#8aa4c2',
            borderDefault: '#1f3a5a',
            accent: '#3da9fc',
          },
        }),
      );
      await openSettings(b);
      const input = await b.$('input[type="file"][aria-label="Select theme file"]');
      assert.equal(await input.getAttribute('accept'), '.json');

      // "Install Custom Theme" closes the gallery and then asks for a file.
      // A window under WebDriver hands that request to the driver, which
      // cancels it unless files were sent to the input.
      await b.execute(() => {
        const el = document.querySelector('input[type="file"]');
        window.__chooser = [];
        for (const name of ['click', 'cancel']) el.addEventListener(name, () => window.__chooser.push(name));
      });
      await openGallery(b);
      await button(b, 'Install Custom Theme').click();
      await b.$('[data-testid="theme-gallery"]').waitForExist({ reverse: true, timeout: 5_000 });
      await b.waitUntil(async () => (await b.execute(() => window.__chooser)).includes('click'), {
        timeout: 5_000,
        timeoutMsg: 'the file chooser was never asked for',
      });

      // The driver's file upload: the chooser's answer reaches the input.
      await b.elementSendKeys(input.elementId, file);
      await b.waitUntil(async () => (await getSetting(b, 'theme.custom')) !== null, {
        timeout: 5_000,
        timeoutMsg: 'the chosen theme was never stored',
      });
      const stored = JSON.parse(await getSetting(b, 'theme.custom'));
      assert.deepEqual(stored, [
        {
          id: 'ocean-blue',
          name: 'Ocean Blue',
          description: 'Deep water',
          colors: {
            surfacePrimary: '#0b1a2b',
            surfaceSecondary: '#12263d',
            textPrimary: '#e6f1ff',
            textSecondary: '#8aa4c2',
            borderDefault: '#1f3a5a',
            accent: '#3da9fc',
          },
          isBuiltIn: false,
        },
      ]);
      // Installing does not activate it.
      assert.equal(await rootTheme(b), 'dark');

      await openGallery(b);
      await b.$('[aria-label="Theme categories"]').$('button=Custom').click();
      const cards = await b.execute(() =>
        [...document.querySelectorAll('[data-testid="theme-grid"] button')].map((x) => x.getAttribute('aria-label')),
      );
      assert.deepEqual(cards, ['Ocean Blue theme']);
      await byLabel(b, 'Ocean Blue theme').click();
      await shot(b, 'theme-gallery-custom');
      await button(b, 'Cancel').click();
      await b.$('[data-testid="theme-gallery"]').waitForExist({ reverse: true, timeout: 5_000 });

      // The input was reset, so the same file can be chosen again: refused.
      await b.elementSendKeys(input.elementId, file);
      const alert = await b.$('[role="alert"]');
      await alert.waitForExist({ timeout: 5_000 });
      assert.match(await alert.getText(), /A theme with ID "ocean-blue" is already installed/);
      assert.match(await alert.getText(), /Field: id/);
      await shot(b, 'settings-import-error');
      assert.equal(JSON.parse(await getSetting(b, 'theme.custom')).length, 1);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
