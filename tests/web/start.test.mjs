// The start screen: once the game's files are in, the page shows the game's
// name, the prompt and the controls over the game's place, and waits, doing
// nothing at all, for the player's first key, click or tap. That input starts
// the game, with its sound, and does nothing in it.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {describe, it} from 'node:test';

import {
  browserSession, hold, inPage, openGame, pageMessage, showsIntro, SITE, startGame, startServer, waitForGame,
  waitForScreen, waitFrames, waitUntil,
} from './support.mjs';

const PROMPT = 'Press any key, click or tap to play';

const state = (page) => inPage(page, () => document.body.dataset.state);

describe('the start screen', () => {
  const session = browserSession();

  it('shows the name and the controls while the files come in, and the prompt once they are in', async () => {
    // The game's three files are held back until the test has looked.
    const held = [];
    const site = await startServer((path, response) => {
      const file = /^\/(zarkovane\.(?:js|wasm|data))/.exec(path)?.[1];
      if (!file) {
        return false;
      }
      held.push(() => {
        const bytes = readFileSync(join(SITE, file));
        response.writeHead(200, {'Content-Length': bytes.length}).end(bytes);
      });
      return true;
    });
    const seen = (page) => inPage(page, () => {
      const shown = (selector) => document.querySelector(selector).checkVisibility();
      return {
        state: document.body.dataset.state,
        name: shown('#start h1'),
        controls: shown('#start .controls'),
        loading: shown('#message') && shown('#progress'),
        prompt: shown('#play'),
      };
    });
    try {
      const {page, log} = await openGame(session.browser, site.origin);
      await waitUntil('the three files asked for', () => held.length === 3);
      assert.deepEqual(await seen(page),
                       {state: 'loading', name: true, controls: true, loading: true, prompt: false});
      held.forEach((answer) => answer());
      await waitUntil('the start screen', async () => (await seen(page)).state === 'ready');
      assert.deepEqual(await seen(page),
                       {state: 'ready', name: true, controls: true, loading: false, prompt: true});
      assert.deepEqual(log.errors, []);
      await page.close();
    } finally {
      site.server.close();
    }
  });

  it('shows the name, the prompt as a focused button and the controls, and does no work', async () => {
    const {page, log} = await session.open();
    await waitUntil('the start screen', async () => (await state(page)) === 'ready');
    const shown = await inPage(page, () => ({
      name: document.querySelector('#start h1').textContent,
      controls: document.querySelector('#start .controls').textContent,
      focused: document.activeElement.id,
      canvas: !document.getElementById('canvas').hidden,
    }));
    assert.deepEqual(shown, {
      name: 'Zarkovane',
      controls: 'Arrows move, Space fires, Esc for settings, Q quits. A gamepad plays too.',
      focused: 'play',
      canvas: false,
    });
    // What assistive technology reads: a focusable button with the prompt
    // as its name.
    const {nodes} = await (await page.createCDPSession()).send('Accessibility.getFullAXTree');
    const button = nodes.find((node) => node.role?.value === 'button' && node.name?.value === PROMPT);
    assert.ok(button, 'a button named with the prompt');
    assert.ok(button.properties.some((p) => p.name === 'focusable' && p.value.value === true), 'focusable');

    // The browser's own keys leave it waiting; nothing is scheduled and
    // nothing of the game has run.
    for (const key of ['Escape', 'Tab', 'Shift']) {
      await page.keyboard.press(key);
    }
    assert.equal(await state(page), 'ready');
    assert.deepEqual(await inPage(page, () => window.__probe.waiting()), {frames: 0, timers: 0});
    assert.deepEqual(await inPage(page, () => [window.__probe.frames, window.__probe.contexts.length]), [0, 0]);
    assert.deepEqual(log.lines, []);
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  // Q is the quit key: held from the start, it must not end the game.
  const STARTS = [
    {by: 'key', key: 'q'},
    {by: 'click'},
    {by: 'tap'},
  ];
  for (const {by, key} of STARTS) {
    it(`starts the game at a ${key ?? by}, which does nothing in it, with its sound`, async () => {
      const {page, log} = await session.open({viewport: {width: 1000, height: 720, hasTouch: by === 'tap'}});
      if (key) {
        await waitUntil('the start screen', async () => (await state(page)) === 'ready');
        await page.keyboard.down(key);
      } else {
        await startGame(page, by);
      }
      await waitForGame(page, log);
      await waitForScreen(page, 'GET READY!', showsIntro);
      // A second of play: a held Q would have quit at once.
      await waitFrames(page, 60);
      assert.equal(await pageMessage(page), null);
      if (key) {
        await page.keyboard.up(key);
      }
      assert.deepEqual(await inPage(page, () => window.__probe.contexts.map((c) => c.state)), ['running']);
      assert.deepEqual(log.errors, []);
      await page.close();
    });
  }

  // Started with a key, or with a tap on a touch screen (a tablet with a
  // keyboard).
  for (const by of ['key', 'tap']) {
    it(`ends without an error when Q is the first key of a game started with a ${by}`, async () => {
      const {page, log} = await session.open({viewport: {width: 1000, height: 720, hasTouch: by === 'tap'}});
      await startGame(page, by);
      await waitForGame(page, log);
      await hold(page, 'q', () => waitUntil('the ended page', () => pageMessage(page)));
      assert.equal(await pageMessage(page), 'The game has ended.');
      // The sound's context closes with the game: a resume still pending then
      // fails, and the browser reports it once the close is done.
      await waitUntil('the sound closed', () => inPage(page, () =>
        window.__probe.contexts.every((c) => c.state === 'closed')));
      await inPage(page, () => new Promise((done) => setTimeout(done)));
      assert.deepEqual(log.errors, []);
      await page.close();
    });
  }
});
