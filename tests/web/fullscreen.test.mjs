// Fullscreen, switched on in the settings panel, on screens larger and
// smaller than the game: the page's play area takes the screen, the whole
// frame shows in it at the largest scale that fits, centred, with bars where
// the shapes differ, and clicks and taps land where they are seen; on a touch
// screen the controls stay on the screen beside or under the game, and play.
// The panel's switch and Apply then leave fullscreen again.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {PNG} from 'pngjs';

import {
  browserSession, gamePoint, hold, inPage, Screen, SHIP_ROW, showsScoreLine, showsSettingsPanel, startGame, waitForGame,
  waitForScreen, waitUntil,
} from './support.mjs';
import {
  APPLY, CONTROL_NAMES, control, Fingers, FULLSCREEN_SWITCH, layout, middle, overlap, PHONES, TABLET,
} from './touch_support.mjs';

const PAGE_BACKGROUND = [0x0b, 0x0b, 0x14];

const fullscreenElement = (page) => inPage(page, () => document.fullscreenElement?.id ?? null);

// The screen's size, as the browser reports it to the page (screen.width and
// screen.height), with the window as large as the screen.
async function emulateScreen(page, viewport) {
  const session = await page.createCDPSession();
  await session.send('Emulation.setDeviceMetricsOverride', {
    width: viewport.width, height: viewport.height, deviceScaleFactor: viewport.deviceScaleFactor ?? 1,
    mobile: viewport.isMobile ?? false, screenWidth: viewport.width, screenHeight: viewport.height,
  });
}

// The 800 x 600 frame fitted into a window of `width` x `height`, centred:
// where its point (x, y) lies.
function letterbox(width, height) {
  const scale = Math.min(width / 800, height / 600);
  const left = (width - 800 * scale) / 2;
  const top = (height - 600 * scale) / 2;
  return {left, at: (x, y) => ({x: left + (x + 0.5) * scale, y: top + (y + 0.5) * scale})};
}

// The whole window, at one pixel for each CSS pixel, shows the whole frame
// at the largest scale that fits, centred, with bars of `barColor` beside it:
// the score line and the ship where the letterbox puts them.
async function showsWholeFrame(page, what, barColor) {
  await waitUntil(what, async () => {
    const shot = new Screen(PNG.sync.read(Buffer.from(await page.screenshot({type: 'png', optimizeForSpeed: true}))));
    const left = Math.floor(letterbox(shot.width, shot.height).left);
    const frame = shot.fitted();
    const bars = [2, left - 3, shot.width - left + 2, shot.width - 3].every((x) =>
      [0, Math.floor(shot.height / 2), shot.height - 1].every((y) => shot.is(x, y, barColor)));
    return left >= 100 && bars && showsScoreLine(frame) && frame.shipCenter(SHIP_ROW) !== null;
  });
}

describe('fullscreen', () => {
  const session = browserSession();

  it('on a screen larger than the game shows the whole frame, letterboxed, where clicks land', async () => {
    const viewport = {width: 1920, height: 1080};
    const {page, log} = await session.open({viewport, before: (p) => emulateScreen(p, viewport)});
    await waitForGame(page, log);
    // The ship waits at the left edge, out of the first wave's reach.
    await hold(page, 'ArrowLeft', () =>
      waitForScreen(page, 'the ship at the left edge', (s) => showsScoreLine(s) && s.shipCenter(SHIP_ROW) <= 30));
    const box = letterbox(viewport.width, viewport.height);
    const click = async ({x, y}) => {
      const at = box.at(x, y);
      await page.mouse.click(at.x, at.y);
    };
    const switchFullscreen = async (on) => {
      await page.keyboard.press('Escape');
      await waitForScreen(page, 'the settings panel', showsSettingsPanel);
      await click(FULLSCREEN_SWITCH);
      await click(APPLY);
      await waitUntil(`fullscreen ${on ? 'on' : 'off'}`,
        async () => (await fullscreenElement(page)) === (on ? 'playfield' : null));
    };
    await switchFullscreen(true);
    await showsWholeFrame(page, 'the whole frame, letterboxed, in fullscreen', [0, 0, 0]);
    // Clicked through the letterbox: the switch and Apply leave fullscreen.
    await switchFullscreen(false);
    await showsWholeFrame(page, 'the whole frame in the window again', PAGE_BACKGROUND);
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  // Screens smaller than the game (a phone), and larger (a tablet), played
  // with fingers from the first tap.
  const TOUCH_SCREENS = [
    {name: 'a phone in portrait', viewport: PHONES.portrait},
    {name: 'a phone in landscape', viewport: PHONES.landscape},
    {name: 'a tablet', viewport: TABLET},
  ];
  for (const {name, viewport} of TOUCH_SCREENS) {
    it(`on ${name} fills the screen with the game and its controls, which play`, async () => {
      const {page, log} = await session.open({viewport, before: (p) => emulateScreen(p, viewport)});
      await startGame(page, 'tap');
      await waitForGame(page, log);
      const fingers = await Fingers.on(page);
      const tapControl = async (control_) => fingers.tap(middle((await control(page, control_)).box));
      const switchFullscreen = async (on) => {
        await tapControl('Settings');
        await waitForScreen(page, 'the settings panel', showsSettingsPanel);
        await fingers.tap(await gamePoint(page, FULLSCREEN_SWITCH.x, FULLSCREEN_SWITCH.y));
        await fingers.tap(await gamePoint(page, APPLY.x, APPLY.y));
        await waitUntil(`fullscreen ${on ? 'on' : 'off'}`,
          async () => (await fullscreenElement(page)) === (on ? 'playfield' : null));
      };
      await switchFullscreen(true);
      // The game as large as the screen allows beside or above the controls,
      // all of them on the screen and off the game.
      await waitUntil('the game and its controls fitted into the screen', async () => {
        const {canvas, viewport: shown} = await layout(page);
        const boxes = await Promise.all(CONTROL_NAMES.map(async (n) => (await control(page, n)).box));
        const onScreen = (b) => b.x >= 0 && b.y >= 0 && b.x + b.width <= shown.width + 0.5 &&
          b.y + b.height <= shown.height + 0.5;
        const large = canvas.width >= shown.width * 0.6 || canvas.height >= shown.height * 0.6;
        return large && onScreen(canvas) && boxes.every((b) => b && onScreen(b) && !overlap(b, canvas));
      });
      // The controls play: the ship goes to the left edge under a finger.
      await fingers.put(1, middle((await control(page, 'Move left')).box));
      await waitForScreen(page, 'the ship at the left edge', (s) => s.shipCenter(SHIP_ROW) <= 30);
      await fingers.lift(1);
      await switchFullscreen(false);
      assert.deepEqual(log.errors, []);
      await page.close();
    });
  }
});
