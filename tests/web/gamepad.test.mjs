// A gamepad in the browser, with the desktop's controls: plugged in while the
// game runs, the D-pad and the stick move the ship, A fires, Start opens and
// closes the settings panel, and Back quits only when held.
//
// Headless Chromium has no pads of its own, so the page is given one through
// the browser's Gamepad API: navigator.getGamepads() reports it and the
// "gamepadconnected" event announces it, as a browser does for a real pad
// with the standard layout. Everything from there on is the game's own.
import assert from 'node:assert/strict';
import {before, describe, it} from 'node:test';

import {
  browserSession, inPage, pageMessage, SHIP_ROW, SHIP_START_CENTER, showsPlayerBullet, showsScoreLine,
  showsSettingsPanel, waitForGame, waitForScreen, waitFrames, waitUntil,
} from './support.mjs';

// Buttons and axes of the standard layout.
const A = 0;
const BACK = 8;
const START = 9;
const DPAD_LEFT = 14;
const LEFT_STICK_X = 0;

// Runs in the page before its scripts: a pad the test plugs in and works.
function testPad() {
  const pad = {
    id: 'Zarkovane test pad (STANDARD GAMEPAD)',
    index: 0,
    connected: true,
    mapping: 'standard',
    timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
  };
  let plugged = false;
  navigator.getGamepads = () => [plugged ? pad : null, null, null, null];
  const changed = () => {
    pad.timestamp = performance.now();
  };
  window.__pad = {
    plugIn() {
      plugged = true;
      changed();
      const event = new Event('gamepadconnected');
      Object.defineProperty(event, 'gamepad', {value: pad});
      window.dispatchEvent(event);
    },
    button(index, down) {
      pad.buttons[index] = {pressed: down, touched: down, value: down ? 1 : 0};
      changed();
    },
    axis(index, value) {
      pad.axes[index] = value;
      changed();
    },
    // Pressed for `frames` of the browser's animation frames, then released,
    // all in the page: a short press however slowly the test's own calls
    // reach it. The game takes at most a few steps a frame.
    tap(index, frames) {
      this.button(index, true);
      return new Promise((done) => {
        let left = frames;
        const next = () => {
          if (--left > 0) {
            requestAnimationFrame(next);
            return;
          }
          this.button(index, false);
          done();
        };
        requestAnimationFrame(next);
      });
    },
  };
}

describe('a gamepad in the browser', () => {
  const session = browserSession();
  let page;
  let log;

  const button = (index, down) => inPage(page, (i, d) => window.__pad.button(i, d), index, down);
  const axis = (index, value) => inPage(page, (i, v) => window.__pad.axis(i, v), index, value);
  async function holding(index, whileHeld) {
    await button(index, true);
    try {
      return await whileHeld();
    } finally {
      await button(index, false);
    }
  }

  before(async () => {
    ({page, log} = await session.open({before: (p) => p.evaluateOnNewDocument(testPad)}));
    await waitForGame(page, log);
    await inPage(page, () => window.__pad.plugIn());
  });

  it('moves the ship with the stick and the D-pad', async () => {
    await axis(LEFT_STICK_X, 1);
    await waitForScreen(page, 'the ship right of its start',
      (shown) => shown.shipCenter(SHIP_ROW) > SHIP_START_CENTER + 50);
    await axis(LEFT_STICK_X, 0);
    // To the left edge, out of the formation's line of fire.
    await holding(DPAD_LEFT, () =>
      waitForScreen(page, 'the ship at the left edge', (shown) => shown.shipCenter(SHIP_ROW) <= 30));
  });

  it('fires while A is held', async () => {
    await waitForScreen(page, 'the score line after the intro', showsScoreLine);
    await holding(A, () => waitForScreen(page, 'a bullet above the ship', showsPlayerBullet));
  });

  it('opens and closes the settings panel with Start', async () => {
    await holding(START, () => waitForScreen(page, 'the settings panel', showsSettingsPanel));
    await holding(START, () => waitForScreen(page, 'play again', (shown) => !showsSettingsPanel(shown)));
  });

  it('quits only when Back is held', async () => {
    await inPage(page, (i, n) => window.__pad.tap(i, n), BACK, 5);
    // Frames for well over a second: a tap that quit would have quit by now.
    await waitFrames(page, 100);
    assert.equal(await pageMessage(page), null, 'a tap on Back does nothing');
    await holding(BACK, () => waitUntil('the ended page', () => pageMessage(page)));
    assert.equal(await pageMessage(page), 'The game has ended.');
    assert.deepEqual(log.errors, []);
  });
});
