// The page's service worker: after the first visit the whole site is kept on
// the player's device, so that the game loads and plays with no network.
//
// The build writes BUILD above this text (stamp_service_worker.mjs): every
// file of the site with the SHA-256 of its bytes, and an id made from them
// all. So each new build is a new worker, kept in a cache of its own.
//
// A build is kept whole or not at all. Its files are all downloaded and
// checked against the list before any is kept; one that does not match (a
// site caught half updated, or compressed copies left from another build)
// fails the worker's install, which is said in the pages' consoles
// (offline.js writes there what the worker posts). The refusal is remembered
// with the validator of the file that did not match: until the host changes
// that file, a later visit's look at the same build costs one conditional
// request, not the whole download again. A storage the browser refuses
// (quota, a private window) is said the same way, and the game plays online.
//
// The kept copy is used whole or not at all. A page is served from it only
// once every file of it has been found there, matching the list; a file the
// copy has lost is never taken from the host, which may hold another build.
// A copy found not whole is dropped: that visit loads the site from the host,
// and the worker keeps its build again once the game runs, if the host still
// holds it. With no host either, the worker's own page names the lost file.
//
// No load mixes two builds' files. A new worker waits while a page of the old
// build is open, so that a game being played goes on with its own build. It
// takes over when a page that has not yet loaded the game asks it to and no
// other page of the game is open (offline.js: that page then loads afresh,
// from the new build), or else once no page of the old build is left. It
// then removes the old build's cache.
importScripts('download.js');

const CACHE_PREFIX = 'zarkovane-';
const SCOPE = self.registration.scope;
// One cache per build and per folder the site is served from, so that two
// copies of the game on one host keep their own; beside it, the build last
// refused.
const CACHE = `${CACHE_PREFIX}${BUILD.id} ${SCOPE}`;
const REFUSED = `${CACHE_PREFIX}refused ${SCOPE}`;
// The bounds on the host, as the page's (index.html): no new byte of a file
// for STALL_MS, no answer for ANSWER_MS.
const STALL_MS = 10000;
const ANSWER_MS = 2000;

const urlOf = (file) => new URL(file, SCOPE).href;
const FILES = Object.keys(BUILD.files);

// Says `text` in the console of every page of the game (or of `only`), and
// in the worker's own.
async function tell(level, text, only = null) {
  console[level](`Zarkovane: ${text}`);
  const pages = only ? [await self.clients.get(only)] :
    await self.clients.matchAll({type: 'window', includeUncontrolled: true});
  for (const page of pages) {
    if (page?.url.startsWith(SCOPE)) {
      page.postMessage({level, text});
    }
  }
}

// --- Keeping the build ----------------------------------------------------------

// A file of the host that does not match this build's list.
class Mismatch extends Error {
  constructor(file, response = null) {
    super(`${file} does not match its list`);
    this.file = file;
    this.etag = response?.headers.get('ETag') ?? null;
    this.lastModified = response?.headers.get('Last-Modified') ?? null;
  }
}

// Throws a Mismatch where this build was refused before and the host still
// holds the same file that did not match: one conditional request, bounded.
async function stillRefused() {
  const memo = await caches.match(urlOf('refused'), {cacheName: REFUSED});
  const refusal = memo && await memo.json();
  if (refusal?.id !== BUILD.id || !(refusal.etag || refusal.lastModified)) {
    return;
  }
  const headers = refusal.etag ? {'If-None-Match': refusal.etag} : {'If-Modified-Since': refusal.lastModified};
  const answer = await fetch(urlOf(refusal.file), {headers, cache: 'no-store', signal: AbortSignal.timeout(ANSWER_MS)})
    .catch(() => null);
  await answer?.body?.cancel();
  if (answer?.status === 304) {
    throw new Mismatch(refusal.file);
  }
}

async function remember(mismatch) {
  const {file, etag, lastModified} = mismatch;
  await (await caches.open(REFUSED)).put(urlOf('refused'),
    new Response(JSON.stringify({id: BUILD.id, file, etag, lastModified})));
}

// One file of this build from the host, checked against the list.
async function fetchChecked(file, signal) {
  const {response, bytes} = await zarkovaneDownload(file, {url: urlOf(file), stallMs: STALL_MS, signal,
    init: {cache: 'no-cache'}});
  if (await zarkovaneSha256(bytes) !== BUILD.files[file]) {
    throw new Mismatch(file, response);
  }
  const type = response.headers.get('Content-Type');
  return [file, new Response(bytes, {headers: type ? {'Content-Type': type} : {}})];
}

// Keeps every file of this build, or none. The first file that fails stops
// the others.
async function keepBuild() {
  await stillRefused();
  const stop = new AbortController();
  let checked;
  try {
    checked = await Promise.all(FILES.map((file) => fetchChecked(file, stop.signal)));
  } catch (error) {
    stop.abort();
    if (error instanceof Mismatch) {
      await remember(error);
    }
    throw error;
  }
  const cache = await caches.open(CACHE);
  try {
    for (const [file, response] of checked) {
      await cache.put(urlOf(file), response);
    }
  } catch (error) {
    await caches.delete(CACHE);
    throw error;
  }
}

// keepBuild(), with what became of it said where it failed.
let keeping = null;
function keepAndSay() {
  keeping ??= keepBuild().catch(async (error) => {
    if (error instanceof Mismatch) {
      await tell('warn', `this version of the site was not kept for offline play: ${error.message} ` +
        '(the host holds files of two versions, or compressed copies of another); the game plays as before');
    } else if (error.name === 'QuotaExceededError') {
      await tell('info', `no copy kept for offline play (the browser refused the storage: ${error.message})`);
    } else {
      await tell('info', `no copy kept for offline play (${error.message})`);
    }
    throw error;
  }).finally(() => {
    keeping = null;
  });
  return keeping;
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepAndSay());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name.endsWith(` ${SCOPE}`) && name !== CACHE) {
        await caches.delete(name);
      }
    }
  })());
});

// A page about to load the game asks a waiting worker to take over, so that
// the new build plays from this visit on. Not while another page of the game
// is open: that page's game goes on with the build it started with. A page
// whose game runs asks the worker in charge to keep its build again, where
// its copy was dropped.
self.addEventListener('message', (event) => {
  if (event.data === 'keep') {
    event.waitUntil(caches.has(CACHE).then((kept) => kept || keepAndSay()).catch(() => {}));
    return;
  }
  if (event.data !== 'take over' || !event.source) {
    return;
  }
  event.waitUntil((async () => {
    const pages = await self.clients.matchAll({type: 'window', includeUncontrolled: true});
    const others = pages.filter((page) => page.id !== event.source.id && page.url.startsWith(SCOPE));
    if (others.length === 0) {
      await self.skipWaiting();
    } else {
      event.source.postMessage('not now');
    }
  })());
});

// --- Serving the kept copy ----------------------------------------------------

// What the copy lacks: [] where it is whole, null where there is none.
async function lostFiles() {
  if (!await caches.has(CACHE)) {
    return null;
  }
  const cache = await caches.open(CACHE);
  const lost = [];
  for (const file of FILES) {
    const kept = await cache.match(urlOf(file));
    if (!kept) {
      lost.push(`${file} is missing from the copy kept on this device`);
    } else if (await zarkovaneSha256(await kept.arrayBuffer()) !== BUILD.files[file]) {
      lost.push(`${file} is damaged in the copy kept on this device`);
    }
  }
  return lost;
}

// The worker's own page, where neither the copy nor the host can give the game's.
function failurePage(what) {
  const text = `The game could not be loaded: ${what}.`.replace(/[&<>]/g, (c) => `&#${c.charCodeAt(0)};`);
  return new Response('<!doctype html><html lang="en"><meta charset="utf-8">' +
    '<meta name="viewport" content="width=device-width, initial-scale=1"><title>Zarkovane</title>' +
    '<body data-state="ended" style="margin:0;min-height:100vh;display:flex;flex-direction:column;' +
    'align-items:center;justify-content:center;padding:1em;box-sizing:border-box;text-align:center;' +
    'background:#0b0b14;color:#dce6ff;font:18px/1.5 sans-serif">' +
    `<p id="message" role="alert">${text}</p>` +
    '<button id="again" type="button" onclick="location.reload()">Try again</button></body></html>',
  {status: 503, headers: {'Content-Type': 'text/html; charset=utf-8'}});
}

// The host's answer for `request`, its wait for the answer bounded.
async function fromHost(request) {
  const late = new AbortController();
  const timer = setTimeout(() => late.abort(), ANSWER_MS);
  try {
    return await fetch(request, {signal: late.signal});
  } finally {
    clearTimeout(timer);
  }
}

// The page itself: from the copy where it is whole, else from the host.
async function openPage(event, file) {
  const lost = await lostFiles();
  if (lost?.length === 0) {
    return caches.match(urlOf(file), {cacheName: CACHE});
  }
  if (lost) {
    await caches.delete(CACHE);
    event.waitUntil(tell('warn', `the copy kept for offline play was dropped, for ${lost.join(', and ')}; ` +
      'this visit loads the game from the site', event.resultingClientId).catch(() => {}));
  }
  try {
    return await fromHost(event.request);
  } catch {
    return failurePage(lost ? `${lost[0]}, and the site cannot be reached` :
      'the site cannot be reached, and no copy of the game is kept on this device');
  }
}

// Any other file of the site: from the copy while there is one, never from
// the host in its place; from the host where this visit's page came from it.
async function fromCopy(request, file) {
  if (!await caches.has(CACHE)) {
    return fetch(request);
  }
  return (await caches.match(urlOf(file), {cacheName: CACHE})) ??
    new Response(`${file} is missing from the copy kept on this device`,
      {status: 503, statusText: 'Missing from the copy kept on this device'});
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(SCOPE)) {
    return;
  }
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const file = url.href === SCOPE ? './' : url.href.slice(SCOPE.length);
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, file)) {
    return;
  }
  event.respondWith(request.mode === 'navigate' ? openPage(event, file) : fromCopy(request, file));
});
