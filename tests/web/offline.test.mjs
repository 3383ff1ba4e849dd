// The page as an installed game: its manifest and icons, Chromium's own
// verdict that it can be installed, the screen kept on while a game runs,
// and the service worker: a reload with no network plays, a rebuilt site
// plays whole at the next visit while a game being played goes on with its
// own build, a server that does not answer leaves the kept build to play at
// once, a site caught half updated is not kept, and a browser that refuses the
// worker or its storage still plays online, saying so in the console alone.
// The site is served from a folder of the host (/game/), as a player may put
// it.
import assert from 'node:assert/strict';
import {readFileSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {after, afterEach, before, describe, it} from 'node:test';

import {PNG} from 'pngjs';

import {serve} from '../../platform/web/serve.mjs';
import {
  hold, inPage, launchBrowser, openGame, pageMessage, SHIP_ROW, showsIntro, showsSettingsPanel, SITE, waitForGame,
  waitForScreen, waitUntil,
} from './support.mjs';
import {buildOf, gameCaches, rebuild, siteCopy, waitForBuild, watchRegisteredWorker, workerOutcome} from './site_copy.mjs';

describe('the page as an installed game', () => {
  let browser;
  let root;
  let server;
  let origin;
  let offline = false;  // the network is down: the server answers nothing
  let damaged = null;   // a file the server hands out changed, as mid-update
  let stalled = null;   // the answers held back for the worker's script (a slow network)
  const workerAnswers = [];  // the statuses of the answers for the worker's script

  before(async () => {
    browser = await launchBrowser();
    root = siteCopy();
    server = await serve(root, 0, (path, response) => {
      if (offline) {
        response.socket.destroy();
        return true;
      }
      if (path.startsWith('/game/service_worker.js')) {
        if (stalled) {
          stalled.push(response);
          return true;
        }
        const writeHead = response.writeHead;
        response.writeHead = (status, ...rest) => {
          workerAnswers.push(status);
          return writeHead.call(response, status, ...rest);
        };
      }
      if (damaged && path === `/game/${damaged}`) {
        const bytes = Buffer.concat([readFileSync(join(root, 'game', damaged)), Buffer.from('\n// changed\n')]);
        response.writeHead(200, {'Content-Type': 'text/javascript', 'Content-Length': bytes.length}).end(bytes);
        return true;
      }
      return false;
    });
    origin = `http://127.0.0.1:${server.address().port}`;
  });

  after(async () => {
    await browser?.close();
    server?.close();
    rmSync(root, {recursive: true, force: true});
  });

  // Every page a check opens is closed after it, passed or failed: an open
  // page of an old build keeps its worker in charge.
  const pages = [];
  afterEach(async () => {
    for (const page of pages.splice(0)) {
      if (!page.isClosed()) {
        await page.close();
      }
    }
  });
  const open = async (options = {}) => {
    const opened = await openGame(browser, `${origin}/game`, {offline: true, ...options, before: async (page) => {
      await page.evaluateOnNewDocument(watchRegisteredWorker);
      await options.before?.(page);
    }});
    pages.push(opened.page);
    return opened;
  };
  const outside = async () => {
    const page = await browser.newPage();
    pages.push(page);
    await page.goto(`${origin}/outside.html`);
    return page;
  };

  it('names itself, its icons and colours in a manifest, and Chromium finds it installable', async () => {
    const {page, log} = await open();
    await waitForGame(page, log);
    const manifest = await inPage(page, async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return {url: link.href, ...(await (await fetch(link.href)).json())};
    });
    assert.equal(manifest.name, 'Zarkovane');
    assert.ok(manifest.short_name && manifest.short_name.length <= 12, manifest.short_name);
    assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
    for (const url of [manifest.start_url, manifest.scope]) {
      assert.ok(!/^(\/|[a-z]+:)/i.test(url), `${url} is relative to the page`);
      assert.equal(new URL(url, manifest.url).href, `${origin}/game/`);
    }
    // The page's own colours.
    const pageColours = await inPage(page, () => ({
      theme: document.querySelector('meta[name="theme-color"]').content,
      background: getComputedStyle(document.body).backgroundColor,
    }));
    const hex = pageColours.background.match(/\d+/g).slice(0, 3)
      .map((v) => Number(v).toString(16).padStart(2, '0')).join('');
    assert.equal(manifest.background_color.toLowerCase(), `#${hex}`);
    assert.equal(manifest.theme_color.toLowerCase(), pageColours.theme.toLowerCase());
    // Icons of 192 and 512 pixels, and a maskable one, that are what they say.
    const pngs = manifest.icons.filter((icon) => icon.type === 'image/png');
    for (const [size, purpose] of [[192, 'any'], [512, 'any'], [512, 'maskable']]) {
      const icon = pngs.find((i) => i.sizes === `${size}x${size}` && (i.purpose || 'any').split(' ').includes(purpose));
      assert.ok(icon, `a ${purpose} icon of ${size} pixels`);
      const bytes = await inPage(page, async (url) =>
        Array.from(new Uint8Array(await (await fetch(url)).arrayBuffer())), new URL(icon.src, manifest.url).href);
      const png = PNG.sync.read(Buffer.from(bytes));
      assert.deepEqual([png.width, png.height], [size, size], icon.src);
    }
    assert.equal(await workerOutcome(page), 'activated');
    const session = await page.createCDPSession();
    const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  it('keeps the screen on while a game runs, again after the page was away, and not after the end', async () => {
    const session = await browser.target().createCDPSession();
    await session.send('Browser.grantPermissions', {origin, permissions: ['wakeLockScreen']});
    const {page, log} = await open({before: (p) => p.evaluateOnNewDocument(() => {
      // Every lock the page takes, to see whether it is still held.
      window.__locks = [];
      const request = WakeLock.prototype.request;
      WakeLock.prototype.request = async function (...args) {
        const lock = await request.apply(this, args);
        window.__locks.push(lock);
        return lock;
      };
    })});
    const heldLocks = () => inPage(page, () => window.__locks.filter((lock) => !lock.released).length);
    await waitForGame(page, log);
    await waitUntil('the screen kept on', async () => (await heldLocks()) === 1);

    const other = await browser.newPage();
    await other.bringToFront();
    await waitUntil('the lock let go while the page is away', async () => (await heldLocks()) === 0);
    await page.bringToFront();
    await other.close();
    await waitUntil('the screen kept on again', async () => (await heldLocks()) === 1);
    assert.equal(await inPage(page, () => window.__locks.length), 2);
    // Back from away, the game waits in its pause, the panel, for the player.
    await waitForScreen(page, 'the game paused in its settings panel', showsSettingsPanel);
    await hold(page, 'Escape', () => waitForScreen(page, 'the panel closed', (shown) => !showsSettingsPanel(shown)));

    // The first key starts the sound; then Q ends the game.
    await page.keyboard.press('ArrowLeft');
    await waitUntil('the sound on', () => inPage(page, () => window.__probe.contexts[0].state === 'running'));
    await hold(page, 'q', () => waitUntil('the ended page', () => pageMessage(page)));
    await waitUntil('the lock let go at the end', async () => (await heldLocks()) === 0);
    assert.deepEqual(log.errors, []);
  });

  it('plays after a reload with no network', async () => {
    workerAnswers.length = 0;
    const {page, log} = await open();
    await waitForGame(page, log);
    assert.equal(await workerOutcome(page), 'activated');
    // The visit asked whether the site had changed, which cost a 304.
    assert.ok(workerAnswers.includes(304), `the worker's script answered ${workerAnswers}`);
    offline = true;
    await page.setOfflineMode(true);
    try {
      log.lines.length = 0;
      await page.reload();
      await waitForGame(page, log);
      await waitForScreen(page, 'the intro', showsIntro);
      assert.deepEqual(log.errors, []);
    } finally {
      offline = false;
      await page.setOfflineMode(false);
      await page.close();
    }
  });

  it('plays a rebuilt site whole at the next visit, and removes the kept one', async () => {
    const first = await open();
    await waitForGame(first.page, first.log);
    assert.equal(await workerOutcome(first.page), 'activated');
    const look = await outside();
    const [kept] = await gameCaches(look);
    await first.page.close();

    rebuild(join(root, 'game'), 'two');
    // The next visit finds the new build, has it kept whole, and plays it.
    const second = await open();
    await waitForBuild(second.page, 'two');
    await waitForGame(second.page, second.log);
    await waitUntil('the old build removed', async () => {
      const names = await gameCaches(look);
      return names.length === 1 && names[0] !== kept;
    });
    assert.deepEqual(second.log.errors, []);
  });

  it('lets a game go on while the site is rebuilt, and brings the new build at the next visit', async () => {
    const playing = await open();
    await waitForGame(playing.page, playing.log);
    await inPage(playing.page, () => {
      window.__stays = true;
    });
    rebuild(join(root, 'game'), 'three');
    // The browser looks for a new build while the game is played: the new
    // one is kept, and waits.
    await inPage(playing.page, async () => (await navigator.serviceWorker.getRegistration()).update());
    await waitUntil('the new build kept, waiting', () => inPage(playing.page, async () =>
      Boolean((await navigator.serviceWorker.getRegistration()).waiting)));
    // The game plays on in the same page, from the build it started with.
    await hold(playing.page, 'ArrowLeft', () =>
      waitForScreen(playing.page, 'the ship at the left edge', (shown) => shown.shipCenter(SHIP_ROW) <= 30));
    assert.equal(await inPage(playing.page, () => window.__stays), true, 'the page was not reloaded');
    assert.deepEqual(await buildOf(playing.page), {page: 'two', script: 'two'});
    assert.deepEqual(playing.log.errors, []);
    await playing.page.close();
    // With the game's last page closed, the new build takes over.
    const look = await outside();
    await waitUntil('the new build in charge', () => inPage(look, async () => {
      const registration = await navigator.serviceWorker.getRegistration('game/');
      return !registration.waiting && registration.active?.state === 'activated';
    }));

    const next = await open();
    await waitForBuild(next.page, 'three');
    await waitForGame(next.page, next.log);
    assert.deepEqual(next.log.errors, []);
  });

  it('plays the kept build at once where the server does not answer whether the site changed', async () => {
    stalled = [];
    try {
      const {page, log} = await open();
      // The start screen waits with nothing left to do: the wait for the
      // answer is given up, not left running.
      await waitUntil('the start screen', () => inPage(page, () => document.body.dataset.state === 'ready'));
      assert.deepEqual(await inPage(page, () => window.__probe.waiting()), {frames: 0, timers: 0});
      await waitForGame(page, log);
      await waitUntil('the worker\'s script asked for', () => stalled.length > 0);
      assert.deepEqual(await buildOf(page), {page: 'three', script: 'three'});
      assert.deepEqual(log.errors, []);
    } finally {
      for (const response of stalled.splice(0)) {
        response.socket.destroy();
      }
      stalled = null;
    }
  });

  it('keeps nothing of a site caught half updated, and says so', async () => {
    // A fresh browser profile: nothing kept yet. The host's licence is of
    // another version than its list: the page, which does not use it, plays.
    const fresh = await launchBrowser();
    damaged = 'LICENSE.txt';
    try {
      const {page, log} = await openGame(fresh, `${origin}/game`, {offline: true,
        before: (p) => p.evaluateOnNewDocument(watchRegisteredWorker)});
      await waitForGame(page, log);
      assert.equal(await workerOutcome(page), 'redundant');
      assert.deepEqual(await gameCaches(page), []);
      await waitUntil('the refusal said in the console', () => log.notes.some((note) =>
        note.startsWith('Zarkovane: this version of the site was not kept for offline play: LICENSE.txt does not match')));
      assert.deepEqual(log.errors, []);
    } finally {
      damaged = null;
      await fresh.close();
    }
  });
});

describe('a browser that refuses the service worker or its storage', () => {
  const REFUSALS = [
    {name: 'has no service worker', before: (page) => page.evaluateOnNewDocument(() => {
      delete Navigator.prototype.serviceWorker;
    })},
    // As a private window, or storage switched off, does.
    {name: 'refuses to register it', before: (page) => page.evaluateOnNewDocument(() => {
      ServiceWorkerContainer.prototype.register = () =>
        Promise.reject(new DOMException('The user denied permission to use Service Worker.', 'SecurityError'));
    })},
  ];
  let browser;
  let server;
  let origin;

  before(async () => {
    browser = await launchBrowser();
    // Another site, on another origin of this machine, that frames the game
    // and allows it nothing: no wake lock, no fullscreen.
    server = await serve(SITE, 0, (path, response) => {
      if (path === '/framing.html') {
        const game = `http://127.0.0.1:${server.address().port}/`;
        response.writeHead(200, {'Content-Type': 'text/html'})
          .end(`<!doctype html><title>framing</title><link rel="icon" href="data:,"><iframe src="${game}" width="800" height="600"></iframe>`);
        return true;
      }
      return false;
    });
    origin = `http://127.0.0.1:${server.address().port}`;
  });

  after(async () => {
    await browser?.close();
    server?.close();
  });

  for (const refusal of REFUSALS) {
    it(`plays online and says nothing where the browser ${refusal.name}`, async () => {
      const notes = [];
      const {page, log} = await openGame(browser, origin, {offline: true, before: async (p) => {
        p.on('console', (message) => message.type() === 'info' && notes.push(message.text()));
        await refusal.before?.(p);
      }});
      await waitForGame(page, log);
      await waitForScreen(page, 'the intro', showsIntro);
      await waitUntil('the refusal noted in the console',
        () => notes.some((line) => line.startsWith('Zarkovane: no copy kept for offline play')));
      assert.deepEqual(log.errors, []);
      assert.deepEqual(await inPage(page, () => ['status', 'notice', 'fullscreen-note'].map((id) =>
        document.getElementById(id).hidden)), [true, true, true]);
      await page.close();
    });
  }

  it('plays inside another site\'s frame, saying nothing on the page', async () => {
    const page = await browser.newPage();
    const errors = [];
    const notes = [];
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (message) => (message.type() === 'error' ? errors : notes).push(message.text()));
    await page.goto(`http://localhost:${server.address().port}/framing.html`);
    const frame = await waitUntil('the framed game', () => page.frames().find((f) => f.url().startsWith(origin)));
    await waitUntil('the framed start screen', () => frame.evaluate(() => document.body.dataset.state === 'ready'));
    await (await frame.$('#play')).click();
    await waitUntil('the framed game running', () => frame.evaluate(() =>
      document.body.dataset.state === 'running' && !document.getElementById('canvas').hidden));
    await waitUntil('the screen lock refused, in the console only',
      () => notes.some((line) => line.startsWith('Zarkovane: the screen may dim during play')));
    assert.deepEqual(await frame.evaluate(() => ['status', 'notice', 'fullscreen-note'].map((id) =>
      document.getElementById(id).hidden)), [true, true, true]);
    assert.deepEqual(errors, []);
    await page.close();
  });
});
