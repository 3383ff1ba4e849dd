// Every failure of the host said, none for ever: a page file or a game file
// missing, cut short, damaged, broken off or stalled on the host gives a
// message that names the file, with Try again, and leaves nothing waiting
// behind it; a host that sends no length, and a browser with WebGL but no
// WebGL 2, play. (The copy kept on the device: kept_copy.test.mjs.)
import assert from 'node:assert/strict';
import {readFileSync, statSync} from 'node:fs';
import {join} from 'node:path';
import {describe, it} from 'node:test';

import {faultyServer} from './faults.mjs';
import {
  browserSession, inPage, openGame, pageMessage, SHIP_ROW, SITE, waitForGame, waitForScreen, waitUntil,
} from './support.mjs';

// The page's bound on a stall, made short for the tests that wait it out,
// through the value the page reads (index.html); long enough that no file
// served whole from this machine stalls on a busy one.
const STALL_MS = 3000;
const shortBounds = (page) => page.evaluateOnNewDocument((stallMs) => {
  window.zarkovaneLoad = {stallMs};
}, STALL_MS);

const sizeOf = (file) => statSync(join(SITE, file)).size;
const count = (n) => n.toLocaleString('en-US');
const damaged = (file) => `${file} is damaged, or belongs to another version of the game`;
const stalled = (file) => `${file} stopped arriving: nothing came for ${STALL_MS / 1000} s`;

// index.html cut short at a place of it after the watchdog, which runs first.
const PAGE = readFileSync(join(SITE, 'index.html'));
const cutPage = (marker) => (bytes, response) => response.end(bytes.subarray(0, PAGE.indexOf(marker)));

const CASES = [
  // The page itself, cut in its style, in its body, and just before its end.
  ...['</style>', '<div id="start">', '<script>zarkovaneLoad.parsed'].map((marker) => (
    {file: 'index.html', fault: cutPage(marker), what: `cut before ${marker}`, says: 'index.html was cut short'})),
  // The page's own scripts and style, which page.js cannot speak for.
  {file: 'page.js', fault: 'missing', says: 'page.js could not be downloaded (404 Not Found)'},
  {file: 'page.js', fault: 'cut', says: damaged('page.js')},
  {file: 'page.js', fault: 'damaged', says: damaged('page.js')},
  {file: 'page.js', fault: 'stalled', says: stalled('page.js')},
  {file: 'offline.js', fault: 'missing', says: 'offline.js could not be downloaded (404 Not Found)'},
  {file: 'play.css', fault: 'missing', says: 'play.css could not be downloaded (404 Not Found)'},
  {file: 'play.css', fault: 'stalled', says: stalled('play.css')},
  // The game's files, checked by page.js against the page's list.
  ...['zarkovane.js', 'zarkovane.wasm', 'zarkovane.data'].flatMap((file) => [
    {file, fault: 'missing', says: `${file} could not be downloaded (404 Not Found)`},
    {file, fault: 'cut', says: `${file} was cut short, or belongs to another version of the game ` +
      `(${count(sizeOf(file) >> 1)} bytes, not ${count(sizeOf(file))})`},
    {file, fault: 'damaged', says: damaged(file)},
  ]),
  {file: 'zarkovane.data', fault: 'broken-off', says: 'zarkovane.data was cut short'},
  {file: 'zarkovane.data', fault: 'stalled', says: stalled('zarkovane.data')},
  {file: 'zarkovane.wasm', fault: 'silent', says: stalled('zarkovane.wasm')},
];

describe('a host that fails the page', () => {
  const session = browserSession();

  for (const {file, fault, what = fault, says} of CASES) {
    it(`names ${file} ${what}, and waits on nothing more`, async () => {
      const site = await faultyServer(SITE, {[file]: fault});
      try {
        // A page whose own file is held back never ends loading: it is
        // looked at while it loads.
        const waits = /stalled|silent/.test(what);
        const {page} = await openGame(session.browser, site.origin,
          {before: waits ? shortBounds : undefined, loaded: !waits});
        assert.equal(await waitUntil('a message in place of the game', () => pageMessage(page).catch(() => null)),
                     `The game could not be loaded: ${says}.`);
        assert.deepEqual(await inPage(page, () => {
          const again = document.getElementById('again');
          return {again: again.checkVisibility() ? again.textContent : null,
                  game: document.getElementById('canvas')?.checkVisibility() ?? false};
        }), {again: 'Try again', game: false});
        // Nothing is left to wait for: no timer of the page's, and no
        // answer of the host's still held open by the browser.
        await waitUntil('every timer of the page done', async () =>
          (await inPage(page, () => window.__probe.waiting().timers)) === 0);
        await waitUntil('every answer held open let go', () => site.released());
        await page.close();
      } finally {
        site.close();
      }
    });
  }
});

describe('a host or a browser that lacks something the game can do without', () => {
  const session = browserSession();

  it('plays where the host sends no length, its progress bar counting from the page\'s list', async () => {
    let release;
    const released = new Promise((done) => {
      release = done;
    });
    // Half of the data at once, the rest once the test has looked.
    const site = await faultyServer(SITE, {
      'zarkovane.js': 'no-length',
      'zarkovane.wasm': 'no-length',
      'zarkovane.data': (bytes, response) => {
        response.write(bytes.subarray(0, bytes.length >> 1));
        released.then(() => response.end(bytes.subarray(bytes.length >> 1)));
      },
    });
    try {
      const {page, log} = await openGame(session.browser, site.origin);
      const total = ['zarkovane.js', 'zarkovane.wasm', 'zarkovane.data'].reduce((sum, file) => sum + sizeOf(file), 0);
      const expected = (total - (sizeOf('zarkovane.data') - (sizeOf('zarkovane.data') >> 1))) / total;
      await waitUntil('the progress bar at all but the data\'s second half', () => inPage(page, (value) =>
        Math.abs(document.getElementById('progress').value - value) < 1e-6, expected));
      release();
      await waitForGame(page, log);
      assert.deepEqual(log.errors, []);
      await page.close();
    } finally {
      release();
      site.close();
    }
  });

  it('plays in a browser with WebGL but no WebGL 2', async () => {
    const site = await faultyServer(SITE);
    try {
      const {page, log} = await openGame(session.browser, site.origin, {before: (p) => p.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : getContext.call(this, kind, ...rest);
        };
      })});
      await waitForGame(page, log);
      await waitForScreen(page, 'the ship drawn', (shown) => shown.shipCenter(SHIP_ROW) !== null);
      assert.deepEqual(log.errors, []);
      await page.close();
    } finally {
      site.close();
    }
  });
});
