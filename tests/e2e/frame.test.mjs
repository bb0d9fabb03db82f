// The page's frame in the real window: the document, the stylesheet and the
// home route inside the root layout.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { inPage, openKorva } from './lib.mjs';

describe('the frame of the page', () => {
  // One fresh program on a fresh data folder; these tests only look.
  let k;
  before(async () => {
    k = await openKorva();
  });
  after(async () => {
    await k?.close();
  });

  test('the document: language, title and meta', async () => {
    const r = await inPage(k.browser, () => ({
      lang: document.documentElement.lang,
      title: document.title,
      description: document.querySelector('meta[name="description"]')?.content,
      viewport: document.querySelector('meta[name="viewport"]')?.content,
      inlineScripts: Array.from(document.scripts).filter((s) => !s.src).length,
      path: location.pathname,
    }));
    assert.deepEqual(r.value, {
      lang: 'en',
      title: 'Korva - Build Orvent',
      description: 'Explore, document and deliver apps you did not write',
      viewport: 'width=device-width, initial-scale=1',
      inlineScripts: 0,
      path: '/index.html',
    });
  });

  test('the home route renders inside the root layout, replacing the pre-rendered markup', async () => {
    const r = await inPage(k.browser, () => {
      const shell = document.querySelector('#root > [data-testid="app-shell"]');
      const view = shell?.querySelector('[data-testid="placeholder"]');
      return {
        route: view?.getAttribute('data-route'),
        heading: view?.querySelector('h1')?.textContent,
        rootChildren: document.getElementById('root').children.length,
        prerenderedLeft: document.body.textContent.includes('Your Apps'),
      };
    });
    assert.deepEqual(r.value, { route: 'home', heading: 'home', rootChildren: 1, prerenderedLeft: false });
  });

  test('the served index.html carries the home view in its empty state; 404.html is there too', async () => {
    const r = await inPage(k.browser, async () => {
      const html = await (await fetch('/index.html')).text();
      const doc = new DOMParser().parseFromString(html, 'text/html');
      const notFound = await (await fetch('/404.html')).text();
      return {
        root: doc.getElementById('root').textContent.replace(/\s+/g, ' ').trim(),
        inlineScripts: Array.from(doc.scripts).filter((s) => !s.src).length,
        notFound: new DOMParser().parseFromString(notFound, 'text/html').body.textContent.replace(/\s+/g, ' ').trim(),
      };
    });
    assert.equal(r.ok, true, JSON.stringify(r));
    assert.match(r.value.root, /Your Apps/);
    assert.match(r.value.root, /New App/);
    assert.equal(r.value.inlineScripts, 0);
    assert.equal(r.value.notFound, '404This page could not be found.');
  });

  test('the stylesheet: default dark palette, tokens, a body that never scrolls, bundled fonts', async () => {
    const r = await inPage(k.browser, async () => {
      const root = getComputedStyle(document.documentElement);
      const body = getComputedStyle(document.body);
      const v = (name) => root.getPropertyValue(name).trim();
      await document.fonts.ready;
      const sora = await document.fonts.load('600 15px Sora');
      const mono = await document.fonts.load('400 13px "JetBrains Mono"');
      return {
        theme: document.documentElement.dataset.theme ?? null,
        surface: v('--surface-primary').toLowerCase(),
        radius: v('--radius-md'),
        z: v('--z-toast'),
        header: v('--header-height'),
        shadow: v('--shadow-md'),
        bodyBackground: body.backgroundColor,
        bodyColor: body.color,
        bodyOverflow: body.overflow,
        bodyFont: body.fontFamily,
        fontSize: body.fontSize,
        soraFaces: sora.length,
        monoFaces: mono.length,
        fontsLoaded: document.fonts.check('600 15px Sora') && document.fonts.check('13px "JetBrains Mono"'),
      };
    });
    assert.equal(r.ok, true, JSON.stringify(r));
    const s = r.value;
    // A fresh data folder has no stored theme: the default one.
    assert.ok(s.theme === null || s.theme === 'dark', s.theme);
    assert.equal(s.surface, '#0a0a0a');
    assert.equal(s.bodyBackground, 'rgb(10, 10, 10)');
    assert.equal(s.bodyColor, 'rgb(255, 255, 255)');
    assert.equal(s.radius, '0px');
    assert.equal(s.z, '500');
    assert.equal(s.header, '64px');
    assert.match(s.shadow, /^0 2px 8px #00000014$/i);
    assert.equal(s.bodyOverflow, 'hidden');
    assert.match(s.bodyFont, /^"?Sora"?,/);
    assert.equal(s.fontSize, '15px');
    assert.ok(s.soraFaces > 0 && s.monoFaces > 0 && s.fontsLoaded, JSON.stringify(s));
  });

  test('a screenshot of the home frame', async () => {
    // Let the web view paint what the scripts rendered before taking the picture.
    await inPage(k.browser, () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(ok, 500)))));
    await k.browser.saveScreenshot('/tmp/korva-frame-home.png');
  });
});
