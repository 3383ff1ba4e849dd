// A copy of the built site for the tests of the copy the browser keeps: served
// from a folder of a host (/game/), rebuilt as a new version, and the service
// worker that keeps it watched from the page.
import {execFileSync} from 'node:child_process';
import {cpSync, mkdtempSync, readFileSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';

import {inPage, SITE, waitUntil} from './support.mjs';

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
