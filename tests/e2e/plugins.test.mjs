// The shell's plug-ins as the page calls them, in the real window: the
// permission check, dialogs answered by the harness, files, clipboard,
// notifications and a global shortcut pressed on the X server.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { inPage, openKorva } from './lib.mjs';

// The harness's side door (automation only): presets and recorders.
function seam(browser, request) {
  return inPage(
    browser,
    async (req) => {
      const reply = JSON.parse(await window.webkit.messageHandlers.korvaSeams.postMessage(JSON.stringify(req)));
      if (!reply.ok) throw reply.error;
      return reply.value;
    },
    request,
  );
}

const invoke = (browser, cmd, args) => inPage(browser, (c, a) => window.__KORVA__.invoke(c, a), cmd, args);

describe('plug-in commands of window main', () => {
  // One program for the whole suite: these tests share no state that matters.
  let k;
  let outside;
  before(async () => {
    k = await openKorva({ ownHome: true });
    outside = mkdtempSync(join(tmpdir(), 'korva-outside-'));
  });
  after(async () => {
    await k?.close();
    rmSync(outside, { recursive: true, force: true });
  });

  test('granted keys answer, others are refused with the ACL text', async () => {
    assert.deepEqual(await invoke(k.browser, 'plugin:app|version'), { ok: true, value: '0.1.2' });
    for (const key of ['plugin:fs|remove', 'plugin:shell|execute', 'plugin:process|restart']) {
      assert.deepEqual(await invoke(k.browser, key, { path: '/' }), {
        ok: false,
        reason: `Command ${key} not allowed by ACL`,
        isError: false,
        type: 'string',
      });
    }
    assert.deepEqual(await invoke(k.browser, 'plugin:path|resolve_directory', { directory: 'AppData' }), {
      ok: true,
      value: k.home.appDir,
    });
    assert.deepEqual(await invoke(k.browser, 'plugin:path|resolve_directory', { directory: 'Home' }), {
      ok: true,
      value: k.home.root,
    });
  });

  test('preset dialog answers reach the page, and the dialogs asked for are recorded', async () => {
    await seam(k.browser, { seam: 'dialog', answers: [['/media/a.png', '/media/b.mp4'], '/out/demo.mp4', null] });
    const open = { multiple: true, filters: [{ name: 'Media', extensions: ['mp4', 'png'] }] };
    const save = { defaultPath: '/out/demo.mp4', filters: [{ name: 'MP4', extensions: ['mp4'] }] };
    const r = await inPage(
      k.browser,
      async (o, s) => [
        await window.__KORVA__.invoke('plugin:dialog|open', { options: o }),
        await window.__KORVA__.invoke('plugin:dialog|save', { options: s }),
        await window.__KORVA__.invoke('plugin:dialog|open', {}),
      ],
      open,
      save,
    );
    assert.deepEqual(r, { ok: true, value: [['/media/a.png', '/media/b.mp4'], '/out/demo.mp4', null] });
    const empty = await invoke(k.browser, 'plugin:dialog|open', {});
    assert.deepEqual(empty.reason, 'No preset answer is left for this dialog');
    const recorded = await seam(k.browser, { seam: 'recorded' });
    assert.deepEqual(recorded.value.dialogs.slice(0, 2), [
      { kind: 'open', options: open },
      { kind: 'save', options: save },
    ]);
  });

  test('copy_file copies from the home folder into the data folder, not from outside', async () => {
    const source = join(k.home.root, 'Videos', 'clip.mp4');
    mkdirSync(join(k.home.root, 'Videos'), { recursive: true });
    writeFileSync(source, 'frames');
    const target = join(k.home.appDir, 'recordings', 'imported.mp4');
    assert.deepEqual(await invoke(k.browser, 'plugin:fs|copy_file', { fromPath: source, toPath: target }), {
      ok: true,
      value: null,
    });
    assert.equal(readFileSync(target, 'utf8'), 'frames');

    const secret = join(outside, 'secret.txt');
    writeFileSync(secret, 'not the page\'s');
    const stolen = join(k.home.appDir, 'stolen.txt');
    for (const fromPath of [secret, `${k.home.root}/../${outside.split('/').pop()}/secret.txt`]) {
      const r = await invoke(k.browser, 'plugin:fs|copy_file', { fromPath, toPath: stolen });
      assert.equal(r.ok, false);
      assert.equal(r.reason, `forbidden path: ${fromPath}`);
    }
    assert.equal(existsSync(stolen), false);
  });

  test('clipboard writes and notifications are recorded; text reads back', async () => {
    const r = await inPage(k.browser, async () => {
      const K = window.__KORVA__;
      await K.invoke('plugin:clipboard-manager|write_text', { text: 'Korva ü' });
      const back = await K.invoke('plugin:clipboard-manager|read_text');
      const rgba = [255, 0, 0, 255, 0, 0, 255, 255];
      const image = await K.invoke('plugin:image|new', { rgba, width: 2, height: 1 });
      await K.invoke('plugin:clipboard-manager|write_image', { image });
      await K.invoke('plugin:resources|close', { rid: image });
      const granted = await K.invoke('plugin:notification|is_permission_granted');
      await K.invoke('plugin:notification|notify', { options: { title: 'Export Complete', body: 'Done.' } });
      return { back, granted };
    });
    assert.deepEqual(r, { ok: true, value: { back: 'Korva ü', granted: true } });
    const recorded = (await seam(k.browser, { seam: 'recorded' })).value;
    assert.deepEqual(recorded.clipboard, [
      { kind: 'text', text: 'Korva ü' },
      {
        kind: 'image',
        width: 2,
        height: 1,
        rgbaSha256: createHash('sha256').update(Buffer.from([255, 0, 0, 255, 0, 0, 255, 255])).digest('hex'),
      },
    ]);
    assert.deepEqual(recorded.notifications, [{ title: 'Export Complete', body: 'Done.' }]);
  });

  test('a global shortcut the page registers reaches it when pressed', async () => {
    await inPage(k.browser, async () => {
      window.__pressed = [];
      await window.__KORVA__.listen('shortcut-test', (e) => window.__pressed.push(e.payload));
      await window.__KORVA__.invoke('plugin:global-shortcut|register', {
        shortcuts: ['CommandOrControl+Shift+F9'],
        onEvent: 'shortcut-test',
      });
    });
    execFileSync('xdotool', ['key', 'ctrl+shift+F9'], { timeout: 10_000 });
    const r = await inPage(k.browser, async () => {
      const t0 = Date.now();
      while (window.__pressed.length === 0 && Date.now() - t0 < 5000) await new Promise((ok) => setTimeout(ok, 20));
      return window.__pressed;
    });
    assert.deepEqual(r, { ok: true, value: [{ shortcut: 'CommandOrControl+Shift+F9', state: 'Pressed' }] });
    const again = await invoke(k.browser, 'plugin:global-shortcut|register', {
      shortcuts: 'CommandOrControl+Shift+F9',
      onEvent: 'shortcut-test',
    });
    assert.equal(again.reason, 'CommandOrControl+Shift+F9 is already registered');
    await invoke(k.browser, 'plugin:global-shortcut|unregister', { shortcuts: ['CommandOrControl+Shift+F9'] });
  });
});
