// Loading the page: a progress bar while the game's files come in, assets
// that the game itself finds broken, and a plain message, never a blank or
// frozen page, where the browser lacks what the game needs. (A file the host
// fails: failures.test.mjs.)
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {after, before, describe, it} from 'node:test';

import {stampPage} from '../../platform/web/stamp_page.mjs';
import {faultyServer} from './faults.mjs';
import {
  inPage, launchBrowser, openGame, pageMessage, screen, SHIP_ROW, SHIP_START_CENTER, SITE, startGame, startServer,
  waitForGame, waitUntil,
} from './support.mjs';

describe('loading the game', () => {
  let browser;

  before(async () => {
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
  });

  it('shows its progress while the data file downloads', async () => {
    const data = readFileSync(join(SITE, 'zarkovane.data'));
    let release;
    const released = new Promise((done) => {
      release = done;
    });
    // The first half of the data at once, the rest when the test has looked.
    const site = await startServer((path, response) => {
      if (!path.startsWith('/zarkovane.data')) {
        return false;
      }
      response.writeHead(200, {'Content-Length': data.length, 'Content-Type': 'application/octet-stream'});
      response.write(data.subarray(0, data.length >> 1));
      released.then(() => response.end(data.subarray(data.length >> 1)));
      return true;
    });
    try {
      const {page, log} = await openGame(browser, site.origin);
      const progress = await waitUntil('the progress bar part way', () =>
        inPage(page, () => {
          const bar = document.getElementById('progress');
          return !bar.hidden && bar.value > 0.1 && bar.value < 1 ? bar.value : null;
        }));
      assert.equal(await inPage(page, () => document.getElementById('message').textContent), 'Loading Zarkovane…');
      assert.ok(progress < 1);
      release();
      await waitForGame(page, log);
      await page.close();
    } finally {
      release();
      site.server.close();
    }
  });

  it('asks for its script, code and data at once', async () => {
    // The code and the data are held back until all three have been asked
    // for: a page that waited for them before it asked for the script would
    // never get them.
    const GAME_FILES = ['zarkovane.js', 'zarkovane.wasm', 'zarkovane.data'];
    const asked = new Set();
    const held = [];
    const site = await startServer((path, response) => {
      const file = GAME_FILES.find((name) => path.startsWith('/' + name));
      if (!file) {
        return false;
      }
      asked.add(file);
      if (file === 'zarkovane.js') {
        return false;
      }
      held.push(() => {
        const bytes = readFileSync(join(SITE, file));
        response.writeHead(200, {'Content-Length': bytes.length}).end(bytes);
      });
      return true;
    });
    try {
      const {page, log} = await openGame(browser, site.origin);
      await waitUntil('all three files asked for while two are held back', () => asked.size === 3 && held.length === 2);
      held.forEach((answer) => answer());
      await waitForGame(page, log);
      await page.close();
    } finally {
      site.server.close();
    }
  });

  it('plays on with damaged assets, with the desktop game\'s warnings', async () => {
    // A build whose assets' bytes are all garbage, the data file's length
    // kept: the page lists the data as built, so the game itself meets them.
    const data = Buffer.alloc(readFileSync(join(SITE, 'zarkovane.data')).length, 0x5a);
    const page = stampPage(readFileSync(join(SITE, 'index.html'), 'utf8'),
      (file) => (file === 'zarkovane.data' ? data : readFileSync(join(SITE, file))),
      ['zarkovane.js', 'zarkovane.wasm', 'zarkovane.data']);
    const site = await faultyServer(SITE, {
      'index.html': (bytes, response) => response.end(page),
      'zarkovane.data': (bytes, response) => response.end(data),
    });
    try {
      const {page, log} = await openGame(browser, site.origin);
      await startGame(page);
      await waitUntil('the start-up warnings', () => log.lines.length >= 6);
      // Word for word what the desktop game says of the same files.
      assert.deepEqual(log.lines.slice(0, 6), [
        'Warning: Could not load bullet sound: Unrecognized audio format',
        'Warning: Could not load explosion sound: Unrecognized audio format',
        'Warning: Could not load player explosion sound: Unrecognized audio format',
        'Warning: Could not load background image: Unsupported image format',
        'Warning: Could not load assets/fonts/arial.ttf: Couldn\'t load font file',
        'Warning: Could not load default font: SDL_RWFromFile(): No file or no mode specified',
      ]);
      await waitUntil('the ship on a black screen', async () =>
        (await screen(page)).shipCenter(SHIP_ROW) === SHIP_START_CENTER);
      assert.equal(await pageMessage(page), null);
      await page.close();
    } finally {
      site.server.close();
    }
  });

  const MISSING = [
    {what: 'WebAssembly', hide: () => delete window.WebAssembly,
     message: 'Zarkovane needs a browser that runs WebAssembly.'},
    {what: 'WebGL', hide: () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
      };
    }, message: 'Zarkovane needs a browser with WebGL switched on.'},
  ];
  for (const missing of MISSING) {
    it(`says so in a browser without ${missing.what}`, async () => {
      const site = await startServer();
      try {
        const {page} = await openGame(browser, site.origin,
          {before: (p) => p.evaluateOnNewDocument(missing.hide)});
        assert.equal(await waitUntil('a message in place of the game', () => pageMessage(page)), missing.message);
        await page.close();
      } finally {
        site.server.close();
      }
    });
  }
});
