// A lost game in the browser: the game-over screen with its entries, R to
// play again, and the Quit entry clicked to end the game. The game is made
// 300 pixels tall, so that the fifth row of the first wave lands on the ship
// and the game is lost within seconds of its start.
import assert from 'node:assert/strict';
import {before, describe, it} from 'node:test';

import {
  browserSession, gameOverEntries, gamePoint, hold, pageMessage, shipRow, showsGameOver, waitForGame,
  waitForScreen, waitUntil,
} from './support.mjs';

const HEIGHT = 300;
const SHIP_ROW = shipRow(HEIGHT);
const QUIT = gameOverEntries(HEIGHT)[1];
const QUIT_ENTRY = {x: QUIT.x + Math.trunc(QUIT.w / 2), y: QUIT.y + Math.trunc(QUIT.h / 2)};  // its middle

describe('a lost game in the browser', () => {
  const session = browserSession();
  let page;
  let log;

  before(async () => {
    ({page, log} = await session.open({query: `?height=${HEIGHT}`}));
    await waitForGame(page, log);
  });

  it('shows the game-over screen, whose entries the arrows choose', async () => {
    await waitForScreen(page, 'the game-over screen, Restart chosen',
      (shown) => showsGameOver(shown, 0, HEIGHT));
    await page.keyboard.press('ArrowRight');
    await waitForScreen(page, 'Quit chosen', (shown) => showsGameOver(shown, 1, HEIGHT));
    await page.keyboard.press('ArrowLeft');
    await waitForScreen(page, 'Restart chosen again', (shown) => showsGameOver(shown, 0, HEIGHT));
  });

  it('plays again with R', async () => {
    await hold(page, 'r', () => waitForScreen(page, 'a new game: the ship at its start, no game-over box',
      (shown) => !showsGameOver(shown, null, HEIGHT) && shown.shipCenter(SHIP_ROW) === 400));
  });

  it('ends when the Quit entry is clicked', async () => {
    await waitForScreen(page, 'the next game lost', (shown) => showsGameOver(shown, null, HEIGHT));
    // The page shows the game larger than its own size: the click is mapped.
    const quit = await gamePoint(page, QUIT_ENTRY.x, QUIT_ENTRY.y);
    await page.mouse.click(quit.x, quit.y);
    assert.equal(await waitUntil('the ended page', () => pageMessage(page)), 'The game has ended.');
    assert.deepEqual(log.errors, []);
  });
});
