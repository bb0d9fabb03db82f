// Starts the real Korva program under WebKitWebDriver and gives a WebdriverIO
// browser for it. Every session gets a fresh data folder.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { remote } from 'webdriverio';

export const KORVA_BIN = resolve(process.env.KORVA_BIN ?? '../../build/korva');
const DRIVER = '/usr/bin/WebKitWebDriver';

function freePort() {
  return new Promise((ok, fail) => {
    const s = createServer();
    s.once('error', fail);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

async function waitForDriver(port) {
  const deadline = Date.now() + 10_000;
  while (Date.now() < deadline) {
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error('WebKitWebDriver did not start');
}

// A fresh folder standing in for the user's XDG data and cache homes.
export function freshHome() {
  const root = mkdtempSync(join(tmpdir(), 'korva-e2e-'));
  return {
    root,
    dataHome: join(root, 'data'),
    cacheHome: join(root, 'cache'),
    appDir: join(root, 'data', 'org.korva.desktop'),
    // The web view's helper processes may still be writing their caches for
    // a moment after the program has gone.
    remove: () => {
      try {
        rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      } catch (e) {
        console.warn(`could not remove ${root}: ${e.message}`);
      }
    },
  };
}

// Opens Korva on a fresh data folder; `close()` ends the program and removes the folder.
// With `ownHome` the session's folder is the program's home folder, too.
export async function openKorva({ ownHome = false } = {}) {
  const home = freshHome();
  const port = await freePort();
  const driver = spawn(DRIVER, [`--port=${port}`, '--host=127.0.0.1'], { stdio: ['ignore', 'ignore', 'pipe'] });
  let driverLog = '';
  driver.stderr.on('data', (d) => (driverLog += d));
  try {
    await waitForDriver(port);
    const browser = await remote({
      hostname: '127.0.0.1',
      port,
      logLevel: 'error',
      connectionRetryCount: 0,
      connectionRetryTimeout: 30_000,
      capabilities: {
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': {
          // env sets the data and cache homes of this session only.
          binary: '/usr/bin/env',
          // No GL shader cache: the web view's helpers would write it after the program ends.
          args: [
            `XDG_DATA_HOME=${home.dataHome}`,
            `XDG_CACHE_HOME=${home.cacheHome}`,
            ...(ownHome ? [`HOME=${home.root}`] : []),
            'MESA_SHADER_CACHE_DISABLE=true',
            KORVA_BIN,
            '--automation',
          ],
        },
      },
    });
    await waitForPage(browser);
    return {
      browser,
      home,
      async close() {
        try {
          await browser.deleteSession();
        } catch {
          // the program may already be gone with its window
        } finally {
          driver.kill();
          home.remove();
        }
      },
    };
  } catch (e) {
    driver.kill();
    home.remove();
    throw new Error(`${e.message}\n${driverLog}`);
  }
}

// The page is up once the shell's bridge is there and the page's own scripts
// have mounted the frame over the pre-rendered markup.
export async function waitForPage(browser, timeout = 15_000) {
  await browser.waitUntil(
    async () =>
      await browser.execute(
        () =>
          typeof window.__KORVA__?.invoke === 'function' && document.querySelector('[data-testid="app-shell"]') !== null,
      ),
    { timeout, timeoutMsg: 'the page did not come up' },
  );
}

// Runs `fn(...args)` in the page (the policy forbids eval there, so the
// function's text goes in as the script itself); `fn` may return a promise.
// Gives {ok, value} or {ok: false, reason, isError, type}; a member named
// "error" would read as a WebDriver failure.
export function inPage(browser, fn, ...args) {
  const script = `
    const done = arguments[arguments.length - 1];
    const argv = Array.prototype.slice.call(arguments, 0, arguments.length - 1);
    Promise.resolve()
      .then(() => (${fn.toString()})(...argv))
      .then(
        (value) => done({ ok: true, value }),
        (error) => done({ ok: false, reason: error instanceof Error ? error.message : error,
                          isError: error instanceof Error, type: typeof error }),
      );`;
  return browser.executeAsync(script, ...args);
}

// Starts korva outside WebDriver (for start-up failures) and waits for it to end.
// `env` is added to this process's environment; a member set to undefined is removed.
export function runKorvaOnce(env, timeoutMs = 20_000) {
  const merged = { ...process.env, ...env };
  for (const [k, v] of Object.entries(merged)) if (v === undefined) delete merged[k];
  return spawnSync(KORVA_BIN, [], { env: merged, encoding: 'utf8', timeout: timeoutMs });
}
