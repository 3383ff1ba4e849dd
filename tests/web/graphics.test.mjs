// A lost WebGL context, lost and given back through WEBGL_lose_context as a
// GPU reset would: the page says so while it is away, and the game draws
// again by itself once the browser gives it back, in play and with the
// settings panel open (whose mouse still works then). Where it does not come
// back, or the game's renderer cannot be made in it, the page says so and a
// new game starts at one key.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {
  browserSession, gamePoint, hold, inPage, SHIP_ROW, showsIntro, showsSettingsPanel, waitForGame, waitForScreen, waitUntil,
} from './support.mjs';

// The star field and the ship: the game's own picture.
const showsGame = (shown) => shown.colors(0, 100, 800, 180) > 50 && shown.shipCenter(SHIP_ROW) !== null;

// The settings panel's Close button, {410, 400, 120, 45} in the 800 x 600 game.
const CLOSE = {x: 470, y: 422};

const loseContext = (page) => inPage(page, () => {
  const canvas = document.getElementById('canvas');
  const gl = canvas.getContext('webgl2') || canvas.getContext('webgl');
  window.__loser = gl.getExtension('WEBGL_lose_context');
  window.__loser.loseContext();
});
const restoreContext = (page) => inPage(page, () => window.__loser.restoreContext());
const noticeShown = (page) => inPage(page, () => !document.getElementById('notice').hidden);

// Loses the context, checks that the picture went and the page says why, and
// gives it back.
async function loseAndRestore(page) {
  await loseContext(page);
  await waitUntil('the notice', () => noticeShown(page));
  await waitForScreen(page, 'the picture gone', (shown) => !showsGame(shown) && !showsSettingsPanel(shown));
  await restoreContext(page);
}

describe('a lost graphics context', () => {
  const session = browserSession();

  it('comes back in play, and the game draws and plays on', async () => {
    const {page, log} = await session.open();
    await waitForGame(page, log);
    await waitForScreen(page, 'the game', showsGame);
    await loseAndRestore(page);
    await waitForScreen(page, 'the game again', showsGame);
    assert.equal(await noticeShown(page), false);
    await hold(page, 'ArrowLeft', () =>
      waitForScreen(page, 'the ship at the left edge', (shown) => shown.shipCenter(SHIP_ROW) <= 30));
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  it('comes back with the settings panel open, which the mouse still closes', async () => {
    const {page, log} = await session.open();
    await waitForGame(page, log);
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the settings panel', showsSettingsPanel);
    await loseAndRestore(page);
    await waitForScreen(page, 'the settings panel again', showsSettingsPanel);
    // The page shows the game at the window's scale: the click is mapped.
    const close = await gamePoint(page, CLOSE.x, CLOSE.y);
    await page.mouse.click(close.x, close.y);
    await waitForScreen(page, 'the game after Close', (shown) => showsGame(shown) && !showsSettingsPanel(shown));
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  const LOST_FOR_GOOD = [
    {what: 'never given back', restore: false},
    {what: 'given back where no renderer can be made', restore: true},
  ];
  for (const {what, restore} of LOST_FOR_GOOD) {
    it(`${what}: says so, and a key starts a new game`, async () => {
      const {page, log} = await session.open();
      await waitForGame(page, log);
      await loseContext(page);
      if (restore) {
        await inPage(page, () => {
          document.getElementById('canvas').getContext = () => null;
        });
        await restoreContext(page);
      }
      const note = await waitUntil('the start screen with a word on the lost game', () => inPage(page, () =>
        document.body.dataset.state === 'ready' && document.getElementById('start-note').textContent));
      assert.equal(note, 'The graphics were lost and did not come back, so that game is over.');
      assert.equal(await noticeShown(page), false);
      log.lines.length = 0;
      await waitForGame(page, log);
      await waitForScreen(page, 'a new game', showsIntro);
      await page.close();
    });
  }
});
