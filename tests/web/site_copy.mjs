// A copy of the built site for the tests of the copy the browser keeps: served
// from a folder of a host (/game/), rebuilt as a new version, and the service
// worker that keeps it watched from the page.
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import assert from 'node:assert/strict';
import {rmSync} from 'node:fs';
import {after, afterEach, before} from 'node:test';

import {faultyServer} from './faults.mjs';
import {inPage, launchBrowser, openGame, SITE, waitForGame, waitUntil} from './support.mjs';

const WEB = join(dirname(fileURLToPath(import.meta.url)), '../../platform/web');

// A copy of the built site under <root>/game/, and beside it a page outside
// the site's folder, from which the tests look at the browser's storage.
export function siteCopy() {
  const root = mkdtempSync(join(tmpdir(), 'zarkovane-offline-'));
  cpSync(SITE, join(root, 'game'), {recursive: true});
  writeFileSync(join(root, 'outside.html'), '<!doctype html><title>outside</title>');
  return root;
}

// The site rebuilt as build `name`: its page carries the name in a meta tag,
// and its script sets it when it runs. The page is stamped and the service
// worker written again, and the changed files (with the `changed` the test
// changed itself) compressed, as the build does.
export function rebuild(game, name, changed = []) {
  const index = readFileSync(join(game, 'index.html'), 'utf8').replace(/\n<meta name="build"[^>]*>/, '');
  writeFileSync(join(game, 'index.html'), index.replace('</title>', `</title>\n<meta name="build" content="${name}">`));
  writeFileSync(join(game, 'page.js'), `${readFileSync(join(game, 'page.js'), 'utf8')}\nwindow.__build = '${name}';\n`);
  restamp(game, ['page.js', ...changed]);
}

// The page and the service worker stamped again after the files named
// changed, each written file compressed again, in the build's order.
export function restamp(game, changed) {
  const compress = (files) => execFileSync(process.execPath, [join(WEB, 'compress.mjs'),
    ...files.map((file) => join(game, file))]);
  execFileSync(process.execPath, [join(WEB, 'stamp_page.mjs'), game, 'zarkovane.js', 'zarkovane.wasm',
    'zarkovane.data']);
  compress([...changed, 'index.html']);
  execFileSync(process.execPath, [join(WEB, 'stamp_service_worker.mjs'), game, join(WEB, 'service_worker.js')]);
  compress(['service_worker.js']);
}

// Runs in the page before its scripts: every state that the service worker
// it registers passes through. (A worker whose install fails takes its new
// registration with it, so it is watched from its start.)
export function watchRegisteredWorker() {
  window.__workerStates = [];
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = function (...args) {
    return register.apply(this, args).then((registration) => {
      const worker = registration.installing;
      worker?.addEventListener('statechange', () => window.__workerStates.push(worker.state));
      return registration;
    });
  };
}

// How the service worker the page registered ends: 'activated' (or already
// active from an earlier visit), or 'redundant' where its install failed.
export async function workerOutcome(page) {
  return waitUntil('the service worker installed or refused', () => inPage(page, async () => {
    const ended = window.__workerStates.find((state) => state === 'activated' || state === 'redundant');
    const registration = await navigator.serviceWorker.getRegistration();
    const kept = registration && !registration.installing && registration.active?.state === 'activated';
    return ended ?? (kept ? 'activated' : null);
  }));
}

// The copies of the game kept in the browser (not the note of a build refused).
export const gameCaches = (page) => inPage(page, async () =>
  (await caches.keys()).filter((name) => /^zarkovane-[0-9a-f]{16} /.test(name)));

// The build a page was loaded from, as its page and the script it ran say:
// 'one' for the site as built.
export const buildOf = (page) => inPage(page, () => ({
  page: document.querySelector('meta[name="build"]')?.content ?? 'one',
  script: window.__build ?? 'one',
}));

// Waits until the page shows build `name`, through the page's own reloads.
export async function waitForBuild(page, name) {
  await waitUntil(`build ${name} loaded`, async () => {
    const build = await buildOf(page).catch(() => null);
    return build?.page === name && build.script === name;
  });
}

// Runs in a page of the site's origin outside the game's folder: the kept
// copy of the game saved aside ('save'), put back as saved ('restore'),
// whether it is there with all its files ('whole'), or one of its files
// spoiled: 'missing', 'cut' or 'damaged'.
export function keptCopy(action, file = null) {
  return (async () => {
    const kept = (await caches.keys()).find((name) => /^zarkovane-[0-9a-f]{16} /.test(name));
    const saved = await caches.open('saved');
    if (action === 'whole') {
      return Boolean(kept) && (await (await caches.open(kept)).keys()).length === (await saved.keys()).length;
    }
    if (action === 'save' || action === 'restore') {
      if (action === 'save') {
        window.__keptName = kept;
        await caches.delete('saved');
      }
      const [source, target] = action === 'save' ? [await caches.open(kept), await caches.open('saved')] :
        [saved, await caches.open(window.__keptName)];
      for (const request of await source.keys()) {
        await target.put(request, await source.match(request));
      }
      return;
    }
    const cache = await caches.open(kept);
    const url = new URL(file, `${location.origin}/game/`).href;
    if (action === 'missing') {
      await cache.delete(url);
      return;
    }
    const answer = await cache.match(url);
    const bytes = new Uint8Array(await answer.arrayBuffer());
    const spoiled = action === 'cut' ? bytes.slice(0, bytes.length >> 1) : bytes.slice();
    if (action === 'damaged') {
      spoiled[spoiled.length >> 1] ^= 0x20;
    }
    await cache.put(url, new Response(spoiled, {headers: answer.headers}));
  })();
}

// A browser that has played the game once from a copy of the site, served
// through the fault layer from /game/, and kept it (saved aside, see
// keptCopy), for the tests of one file: opened before its first test,
// closed after its last. `open(options)` opens a page of the game with its
// service worker; `look` is a page of the origin outside the game's folder.
// After each test its pages are closed (an open page of an old build keeps
// its worker in charge) and the host is whole again.
export function keptSession() {
  const session = {};
  const pages = [];
  before(async () => {
    session.browser = await launchBrowser();
    session.root = siteCopy();
    session.game = join(session.root, 'game');
    session.site = await faultyServer(session.root, {}, '/game/');
    const first = await openGame(session.browser, `${session.site.origin}/game`, {offline: true,
      before: (p) => p.evaluateOnNewDocument(watchRegisteredWorker)});
    await waitForGame(first.page, first.log);
    assert.equal(await workerOutcome(first.page), 'activated');
    await first.page.close();
    session.look = await session.browser.newPage();
    await session.look.goto(`${session.site.origin}/outside.html`);
    await inPage(session.look, keptCopy, 'save');
  });
  after(async () => {
    await session.browser?.close();
    session.site?.close();
    rmSync(session.root, {recursive: true, force: true});
  });
  afterEach(async () => {
    for (const page of pages.splice(0)) {
      if (!page.isClosed()) {
        await page.close();
      }
    }
    for (const file of Object.keys(session.site.faults)) {
      delete session.site.faults[file];
    }
  });
  session.open = async (options = {}) => {
    const opened = await openGame(session.browser, `${session.site.origin}/game`, {offline: true, ...options});
    pages.push(opened.page);
    return opened;
  };
  return session;
}

// Waits until the console has said a note that starts with `start`; where it
// does not, says which notes it did say.
export async function waitForNote(log, start) {
  try {
    await waitUntil(`a note "${start}…"`, () => log.notes.some((note) => note.startsWith(start)));
  } catch (error) {
    error.message += `; the notes said: ${JSON.stringify(log.notes)}`;
    throw error;
  }
}

// Visits the game until a visit plays build `name`, each visit waited for
// until its start screen: a new build is kept at the visit that finds it
// where the visit can wait for it, or else in the background, for a visit to
// come. The build's worker is then in charge, and its copy whole.
export async function visitUntilBuild(session, name) {
  await waitUntil(`a visit that plays build ${name}`, async () => {
    const {page} = await session.open();
    await waitUntil('the start screen', () =>
      inPage(page, () => document.body?.dataset.state === 'ready').catch(() => false));
    const build = await buildOf(page);
    await page.close();
    return build.page === name && build.script === name;
  }, 300_000);
}
