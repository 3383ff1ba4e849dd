// One game in the browser, played as a player plays it: the page loads, a key
// starts the game, the intro runs, the keys move and fire without a click
// first, the sound plays from the start, the settings panel opens and closes,
// Q ends the game and the page offers another, even with the network gone.
//
// The ship leaves for the left edge as soon as it can: the first wave lands
// right of it and sweeps further right, so no enemy shot can reach it there
// while the checks run, however slowly the machine draws.
import assert from 'node:assert/strict';
import {before, describe, it} from 'node:test';

import {
  browserSession, hold, inPage, pageMessage, screen, SHIP_ROW, SHIP_START_CENTER, showsIntro, showsPlayerBullet,
  showsScoreLine, showsSettingsPanel, soundPeak, waitForGame, waitForScreen, waitUntil,
} from './support.mjs';

const contextStates = (page) => inPage(page, () => window.__probe.contexts.map((c) => c.state));

describe('a game in the browser', () => {
  const session = browserSession();
  let page;
  let log;

  before(async () => {
    ({page, log} = await session.open());
    await waitForGame(page, log);
  });

  it('shows the star field, the intro, and the ship at its start place', async () => {
    const intro = await waitForScreen(page, 'GET READY!', showsIntro);
    // The star field: a dark picture of many shades, not a cleared frame.
    const shades = intro.colors(0, 100, 800, 180);
    assert.ok(shades > 50, `the background has stars (${shades} shades)`);
    assert.equal(intro.shipCenter(SHIP_ROW), SHIP_START_CENTER);
  });

  it('loads with its name, its icon, the desktop game\'s console lines and no error', async () => {
    assert.equal(await page.title(), 'Zarkovane');
    const icon = await inPage(page, () => document.querySelector('link[rel="icon"]').href);
    assert.equal(await inPage(page, (url) => fetch(url).then((r) => r.status), icon), 200, icon);
    // The mixer's start (MP3 and Ogg asked for, as on the desktop) and every
    // asset's load pass without a warning.
    assert.deepEqual(log.lines, ['Successfully loaded assets/fonts/arial.ttf']);
    assert.deepEqual(log.errors, []);
    assert.equal(await inPage(page, () => {
      const canvas = document.getElementById('canvas');
      return `${canvas.width}x${canvas.height}`;
    }), '800x600');
  });

  it('plays sound from the key that started it, and moves the ship without a click', async () => {
    // Every audio context starts suspended here (see support.mjs): the
    // page's own start key is the gesture that lets the sound play.
    await waitUntil('the sound running', async () =>
      (await contextStates(page)).join() === 'running');
    await hold(page, 'ArrowLeft', () =>
      waitForScreen(page, 'the ship at the left edge', (shown) => shown.shipCenter(SHIP_ROW) <= 30));
  });

  it('keeps the keys it uses from scrolling the page', async () => {
    for (const key of ['ArrowDown', 'ArrowUp', 'Space', 'Tab']) {
      await page.keyboard.press(key);
    }
    const keys = await inPage(page, () => window.__probe.keys.slice(-4));
    assert.deepEqual(keys.map((k) => k.prevented), [true, true, true, true], JSON.stringify(keys));
  });

  it('fires while Space is held after the intro, and the shots are heard', async () => {
    await waitForScreen(page, 'the score line after the intro', showsScoreLine);
    const quiet = await soundPeak(page);
    await hold(page, 'Space', () => waitForScreen(page, 'a bullet above the ship', showsPlayerBullet));
    const loud = await waitUntil('the shot reaching the speakers', async () => {
      const peak = await soundPeak(page);
      return peak > quiet + 0.01 ? peak : null;
    });
    assert.ok(loud > 0.01, `peak ${loud}`);
  });

  it('opens and closes the settings panel with Escape', async () => {
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'the settings panel', showsSettingsPanel);
    await page.keyboard.press('Escape');
    await waitForScreen(page, 'play again after the panel', (shown) =>
      showsScoreLine(shown) && !showsSettingsPanel(shown));
  });

  it('ends with Q, and offers to play again', async () => {
    await hold(page, 'q', () => waitUntil('the ended page', () => pageMessage(page)));
    assert.equal(await pageMessage(page), 'The game has ended.');
    assert.equal(await inPage(page, () => {
      const button = document.getElementById('again');
      return button.hidden ? '' : button.textContent;
    }), 'Play again');
    assert.deepEqual(log.errors, []);

    // Without the network: the new game is made from what the page has.
    await page.setOfflineMode(true);
    log.lines.length = 0;
    await page.click('#again');
    await waitForGame(page, log);
    assert.ok(showsIntro(await screen(page)), 'a new game begins with its intro');
    assert.equal(await page.title(), 'Zarkovane');
    await hold(page, 'ArrowRight', () => waitForScreen(page, 'the new ship moving right',
      (shown) => shown.shipCenter(SHIP_ROW) > SHIP_START_CENTER + 50));
    assert.deepEqual(log.errors, []);
  });
});
