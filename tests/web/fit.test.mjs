// The game shown as large as the window allows, at its own aspect ratio,
// centred, with nothing to scroll: in desktop windows larger and smaller than
// the game, on phones and a tablet either way up, and after a resize or a
// rotation in the middle of a game, where clicks and taps still land where
// they are seen.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {
  browserSession, gamePoint, hold, SHIP_ROW, shipRow, showsScoreLine, showsSettingsPanel, waitForGame,
  waitForScreen, waitUntil,
} from './support.mjs';
import {CLOSE, CONTROL_NAMES, control, Fingers, layout, overlap, PHONES, TABLET} from './touch_support.mjs';

// What is wrong with the way the page shows the game, or null: the room the
// game may take is the window, less the touch controls where they show
// (beside it or under it). `wide`: the least part of the window's width that
// the game must span.
async function misfit(page, wide = 0) {
  const {canvas, game, viewport, scroll} = await layout(page);
  const room = {left: 0, top: 0, right: viewport.width, bottom: viewport.height};
  const boxes = [];
  for (const name of CONTROL_NAMES) {
    const {box} = await control(page, name);
    if (box) {
      boxes.push(box);
      if (overlap(box, canvas)) {
        return `${name} lies on the game`;
      }
      if (box.y >= canvas.y + canvas.height - 0.5) {
        room.bottom = Math.min(room.bottom, box.y);
      } else if (box.x < canvas.x) {
        room.left = Math.max(room.left, box.x + box.width);
      } else {
        room.right = Math.min(room.right, box.x);
      }
    }
  }
  const close = (a, b, by = 1.5) => Math.abs(a - b) <= by;
  if (scroll.width > viewport.width || scroll.height > viewport.height) {
    return `the page scrolls: ${scroll.width} x ${scroll.height} in ${viewport.width} x ${viewport.height}`;
  }
  if (canvas.x < room.left - 0.5 || canvas.y < room.top - 0.5 || canvas.x + canvas.width > room.right + 0.5 ||
      canvas.y + canvas.height > room.bottom + 0.5) {
    return `the game (${JSON.stringify(canvas)}) leaves its room (${JSON.stringify(room)})`;
  }
  if (!close(canvas.width / canvas.height, game.width / game.height, 0.01)) {
    return `the game is out of shape: ${canvas.width} x ${canvas.height}`;
  }
  // As large as allowed: across the whole room, or from its top to its
  // bottom (the controls' bars keep a margin of their own beside it).
  const share = boxes.length ? 0.85 : 1;
  if (canvas.width < (room.right - room.left) * share - 1.5 && canvas.height < (room.bottom - room.top) * share - 1.5) {
    return `the game (${canvas.width} x ${canvas.height}) could be larger in ${JSON.stringify(room)}`;
  }
  if (canvas.width < viewport.width * wide) {
    return `the game (${canvas.width} wide) spans less than ${wide} of the window, the controls beside it`;
  }
  const centreX = canvas.x + canvas.width / 2;
  if (!close(centreX, viewport.width / 2, 2)) {
    return `the game is not centred: its middle at ${centreX} of ${viewport.width}`;
  }
  if (!boxes.length && !close(canvas.y + canvas.height / 2, viewport.height / 2, 2)) {
    return 'the game is not centred from top to bottom';
  }
  return null;
}

async function waitFitted(page, what, wide = 0) {
  let last;
  try {
    await waitUntil(`the game fitted: ${what}`, async () => (last = await misfit(page, wide)) === null);
  } catch (error) {
    error.message += ` (${last})`;
    throw error;
  }
}

const SIZES = [
  {name: 'a desktop window wider than the game', viewport: {width: 1600, height: 900}},
  {name: 'a desktop window taller than the game', viewport: {width: 900, height: 1000}},
  {name: 'a desktop window smaller than the game', viewport: {width: 640, height: 400}},
  {name: 'a phone in portrait', viewport: PHONES.portrait},
  {name: 'a phone in landscape', viewport: PHONES.landscape},
  // Of the game's own shape: the controls under the game leave it larger.
  {name: 'a tablet in landscape', viewport: TABLET, wide: 0.8},
  // Taller than wide, and wide enough for a wave: a narrower game is lost
  // within a second of its intro, sooner than a busy machine shows it.
  {name: 'a game of another shape on a phone', viewport: PHONES.landscape, query: '?width=700&height=900'},
];

describe('the game fits the window', () => {
  const session = browserSession();

  for (const size of SIZES) {
    it(`in ${size.name}`, async () => {
      const {page, log} = await session.open({viewport: size.viewport, query: size.query});
      await waitForGame(page, log);
      await waitFitted(page, size.name, size.wide);
      // All of the game shows: the ship at the bottom middle, the score line.
      const {width, height} = (await layout(page)).game;
      // Shown smaller than it is, the game's pixels are blended by the
      // browser, and its ship's middle read back to within one of them.
      await waitForScreen(page, 'the ship at its start, the score line', (s) => {
        const off = Math.abs(s.shipCenter(shipRow(height)) - width / 2);
        return off <= (s.shown.width < width ? 1 : 0) && showsScoreLine(s);
      });
      assert.deepEqual(log.errors, []);
      await page.close();
    });
  }

  it('after a resize of a desktop window in the middle of a game, where clicks still land', async () => {
    const {page, log} = await session.open({viewport: {width: 1000, height: 720}});
    await waitForGame(page, log);
    // The ship waits at the left edge, out of the first wave's reach.
    await hold(page, 'ArrowLeft', () =>
      waitForScreen(page, 'the ship at the left edge', (s) => s.shipCenter(SHIP_ROW) <= 30));
    for (const viewport of [{width: 700, height: 900}, {width: 1400, height: 600}, {width: 500, height: 380}]) {
      await page.setViewport(viewport);
      await waitFitted(page, `${viewport.width} x ${viewport.height}`);
      await page.keyboard.press('Escape');
      await waitForScreen(page, 'the settings panel', showsSettingsPanel);
      const close = await gamePoint(page, CLOSE.x, CLOSE.y);
      await page.mouse.click(close.x, close.y);
      await waitForScreen(page, 'the panel closed by a click on Close', (s) => !showsSettingsPanel(s));
    }
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  it('after a phone is turned in the middle of a game, where taps still land', async () => {
    const {page, log} = await session.open({viewport: PHONES.portrait});
    await waitForGame(page, log);
    const fingers = await Fingers.on(page);
    const left = (await control(page, 'Move left')).box;
    await fingers.put(1, {x: left.x + left.width / 2, y: left.y + left.height / 2});
    await waitForScreen(page, 'the ship at the left edge', (s) => s.shipCenter(SHIP_ROW) <= 30);
    await fingers.lift(1);
    for (const viewport of [PHONES.landscape, PHONES.portrait]) {
      await page.setViewport(viewport);
      await waitFitted(page, viewport.isLandscape ? 'landscape' : 'portrait');
      const settings = (await control(page, 'Settings')).box;
      await fingers.tap({x: settings.x + settings.width / 2, y: settings.y + settings.height / 2});
      await waitForScreen(page, 'the settings panel', showsSettingsPanel);
      await fingers.tap(await gamePoint(page, CLOSE.x, CLOSE.y));
      await waitForScreen(page, 'the panel closed by a tap on Close', (s) => !showsSettingsPanel(s));
    }
    assert.deepEqual(log.errors, []);
    await page.close();
  });
});
