// The command line's options in the page's address: the canvas takes the
// size asked for, absurd values are read and limited as the command line's
// are, and fullscreen, asked for in the address or switched in the settings
// panel, is the browser's own, and takes the page's play area.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {
  browserSession, pageMessage, inPage, shipRow, SHIP_ROW, SHIP_START_CENTER, showsSettingsPanel, startGame,
  waitForGame, waitForScreen, waitFrames, waitUntil,
} from './support.mjs';

const canvasSize = (page) => inPage(page, () => {
  const canvas = document.getElementById('canvas');
  return `${canvas.width}x${canvas.height}`;
});
// Down and up sent together: the browser handles both before its next frame.
const quickTap = (page, key) => Promise.all([page.keyboard.down(key), page.keyboard.up(key)]);
const fullscreenElement = (page) => inPage(page, () => document.fullscreenElement?.id ?? null);

describe('options in the address', () => {
  const session = browserSession();

  it('size the game', async () => {
    const {page, log} = await session.open(
      {query: '?width=1024&height=768', viewport: {width: 1100, height: 800}});
    await waitForGame(page, log);
    assert.equal(await canvasSize(page), '1024x768');
    // The ship starts at the bottom middle of the larger game.
    await waitForScreen(page, 'the ship at 512', (shown) => shown.shipCenter(shipRow(768)) === 512);
    await page.close();
  });

  // As on the command line: no digits read as 0, which the window makes 1
  // pixel; anything beyond a million is held there, and no window is that
  // large. Either way the page never goes blank without a word.
  const ABSURD = [
    {query: '?width=abc', size: '1x600'},
    {query: '?height=-5', size: '800x1'},
    {query: '?width=1024px&height=%20%2B700', size: '1024x700'},
    {query: '?width=99999999', message: 'The game could not start: Failed to create window: '},
    {query: '?width=12&width=99999999999999999999', message: 'The game could not start: Failed to create window: '},
  ];
  for (const absurd of ABSURD) {
    it(`read ${absurd.query} as the command line does`, async () => {
      const {page, log} = await session.open({query: absurd.query});
      if (absurd.size) {
        await waitForGame(page, log);
        assert.equal(await canvasSize(page), absurd.size);
        assert.deepEqual(log.errors, []);
      } else {
        await startGame(page);
        const message = await waitUntil('the message', () => pageMessage(page));
        assert.ok(message.startsWith(absurd.message), message);
        assert.ok(message.length > absurd.message.length, 'with the reason');
      }
      await page.close();
    });
  }

  it('make fullscreen the browser\'s, from the address and from the panel', async () => {
    const {page, log} = await session.open({query: '?fullscreen'});
    // A browser grants fullscreen only on the player's own key or click:
    // the one that starts the game.
    await waitUntil('the start screen', () => inPage(page, () => document.body.dataset.state === 'ready'));
    assert.equal(await fullscreenElement(page), null);
    await waitForGame(page, log);
    await waitUntil('fullscreen with the game', async () => (await fullscreenElement(page)) === 'playfield');
    // The frame fills the screen and keeps its shape: the ship shows at the
    // bottom middle of the larger picture.
    const shown = await waitForScreen(page, 'the game scaled to the screen',
      (s) => s.shown.width > 800 && s.fitted().shipCenter(SHIP_ROW) !== null);
    assert.ok(Math.abs(shown.fitted().shipCenter(SHIP_ROW) - SHIP_START_CENTER) <= 60);

    // The panel's switch, then Apply: Escape opens it on Apply; Down twice
    // to the switch, Return, Up twice to Apply, Return. Apply's Return is a
    // quick tap, pressed and released before the next frame (as a fast
    // finger or a slow machine gives): it still switches at once, without
    // waiting for another key.
    for (const fullscreen of [null, 'playfield']) {
      await page.keyboard.press('Escape');
      await waitForScreen(page, 'the settings panel', (s) => showsSettingsPanel(s.fitted()));
      for (const key of ['ArrowDown', 'ArrowDown', 'Enter', 'ArrowUp', 'ArrowUp']) {
        await page.keyboard.press(key);
      }
      await quickTap(page, 'Enter');
      await waitUntil(`fullscreen ${fullscreen ? 'on' : 'off'} after Apply`,
        async () => (await fullscreenElement(page)) === fullscreen);
    }
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  // The bare name means on (above); so does any value but 0, false and no.
  const FULLSCREEN = [
    {query: '?fullscreen=no', on: false},
    {query: '?fullscreen=0', on: false},
    {query: '?fullscreen=FALSE', on: false},
    {query: '?fullscreen=no&fullscreen', on: true},
    {query: '?fullscreen=yes', on: true},
  ];
  for (const {query, on} of FULLSCREEN) {
    it(`read ${query} as fullscreen ${on ? 'on' : 'off'}`, async () => {
      const {page, log} = await session.open({query});
      await waitForGame(page, log);
      if (on) {
        await waitUntil('fullscreen with the game', async () => (await fullscreenElement(page)) === 'playfield');
      } else {
        // The request, where there is one, is made after the first frame.
        await waitFrames(page, 30);
        assert.equal(await fullscreenElement(page), null);
      }
      await page.close();
    });
  }
});
