// The page's service worker: after the first visit the whole site is kept on
// the player's device, so that the game loads and plays with no network.
//
// The build writes BUILD above this text (stamp_service_worker.mjs): every
// file of the site with the SHA-256 of its bytes, and an id made from them
// all. So each new build is a new worker, kept in a cache of its own. A file
// that does not match the list (a site caught half updated) fails the new
// worker's install, which is tried again at a later visit.
//
// No load mixes two builds' files. A new worker waits while a page of the old
// build is open, so that a game being played goes on with its own build. It
// takes over when a page that has not yet loaded the game asks it to and no
// other page of the game is open (offline.js: that page then loads afresh,
// from the new build), or else once no page of the old build is left. It
// then removes the old build's cache.

const CACHE_PREFIX = 'zarkovane-';
// One cache per build and per folder the site is served from, so that two
// copies of the game on one host keep their own.
const CACHE = `${CACHE_PREFIX}${BUILD.id} ${self.registration.scope}`;

const urlOf = (file) => new URL(file, self.registration.scope).href;

function hex(buffer) {
  return [...new Uint8Array(buffer)].map((byte) => byte.toString(16).padStart(2, '0')).join('');
}

// One file of this build, checked against the list before it is kept.
async function keep(cache, file) {
  const response = await fetch(new Request(urlOf(file), {cache: 'no-cache'}));
  if (!response.ok) {
    throw new Error(`${file}: ${response.status}`);
  }
  const digest = hex(await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer()));
  if (digest !== BUILD.files[file]) {
    throw new Error(`${file} belongs to another build`);
  }
  await cache.put(urlOf(file), response);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(Object.keys(BUILD.files).map((file) => keep(cache, file)));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(CACHE_PREFIX) && name.endsWith(` ${self.registration.scope}`) && name !== CACHE) {
        await caches.delete(name);
      }
    }
  })());
});

// A page about to load the game asks a waiting worker to take over, so that
// the new build plays from this visit on. Not while another page of the game
// is open: that page's game goes on with the build it started with.
self.addEventListener('message', (event) => {
  if (event.data !== 'take over' || !event.source) {
    return;
  }
  event.waitUntil((async () => {
    const pages = await self.clients.matchAll({type: 'window', includeUncontrolled: true});
    const others = pages.filter((page) => page.id !== event.source.id && page.url.startsWith(self.registration.scope));
    if (others.length === 0) {
      await self.skipWaiting();
    } else {
      event.source.postMessage('not now');
    }
  })());
});

// The site's own files come from this build's cache; anything else, and a
// file the cache has lost, from the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) {
    return;
  }
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const file = url.href === self.registration.scope ? './' : url.href.slice(self.registration.scope.length);
  if (!Object.prototype.hasOwnProperty.call(BUILD.files, file)) {
    return;
  }
  event.respondWith((async () => (await caches.match(urlOf(file), {cacheName: CACHE})) || fetch(request))());
});
