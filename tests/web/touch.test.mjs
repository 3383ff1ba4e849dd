// A phone played with fingers alone, in portrait and in landscape, from the
// tap on the start screen that starts the game and its sound: the four touch
// controls, several fingers at once, a finger sliding from one control
// to another, fingers taken away by the system or by a hidden page, taps on
// the game itself (the settings panel, a slider, a lost game's entry), and
// none of the browser's own gestures while the game runs. A desktop used with
// a mouse shows no controls until it is touched. Fullscreen is
// fullscreen.test.mjs's.
//
// The ship keeps to the left edge between the checks, where the first wave
// cannot reach it (see play.test.mjs).
import assert from 'node:assert/strict';
import {afterEach, beforeEach, describe, it} from 'node:test';

import {
  browserSession, gamePoint, inPage, screen, SHIP_ROW, SHIP_START_CENTER, showsGameOver, showsScoreLine,
  showsSettingsPanel, waitForGame, waitForScreen, waitFrames, waitUntil,
} from './support.mjs';
import {
  CLOSE, CONTROL_NAMES, control, Fingers, layout, looks, middle, overlap, PHONES, putAwayAndBack,
} from './touch_support.mjs';

const contextStates = (page) => inPage(page, () => window.__probe.contexts.map((c) => c.state));

const SFX_TRACK_ROW = 247;

// The middle of the sound slider's knob (hovered or not), in game pixels.
function sfxKnob(shown) {
  let sum = 0;
  let n = 0;
  for (let x = 200; x < 560; ++x) {
    if (shown.is(x, SFX_TRACK_ROW, [0, 255, 200]) || shown.is(x, SFX_TRACK_ROW, [60, 90, 160])) {
      sum += x;
      ++n;
    }
  }
  return n > 10 ? sum / n : null;
}

// A player's shot above the ship (in columns `from` to `to`, below `top`): a
// white bar at least 4 x 12 pixels (the shot is 5 x 15; a phone's screen
// shows it a pixel narrower or wider).
function showsShot(shown, {from = 0, to = shown.width, top = 100} = {}) {
  for (let y = top; y < 530; y += 3) {
    for (let x = Math.max(0, from); x + 4 <= Math.min(shown.width, to + 4); ++x) {
      if (shown.count(x, y, 4, 12, [255, 255, 255]) === 48) {
        return true;
      }
    }
  }
  return false;
}

// The ship stays where it is while the page shows 30 more frames.
async function assertShipStill(page, what) {
  const before = (await screen(page)).shipCenter(SHIP_ROW);
  await waitFrames(page, 30);
  assert.equal((await screen(page)).shipCenter(SHIP_ROW), before, what);
}

for (const orientation of ['portrait', 'landscape']) {
  describe(`a phone in ${orientation}, played with fingers`, () => {
    const session = browserSession();
    // Each check plays a game of its own, from its start: the ship, kept at
    // the left edge, is safe for far longer than any check takes.
    let page;
    let log;
    let fingers;
    let at;
    let released;

    const backToTheLeftEdge = async () => {
      await fingers.put(1, at['Move left']);
      await waitForScreen(page, 'the ship at the left edge', (s) => s.shipCenter(SHIP_ROW) <= 30);
      await fingers.lift(1);
    };

    beforeEach(async () => {
      ({page, log} = await session.open({viewport: PHONES[orientation]}));
      fingers = await Fingers.on(page);
      // The player's first tap, on the start screen, starts the game.
      await waitUntil('the start screen', () => inPage(page, () => document.body.dataset.state === 'ready'));
      await fingers.tap(middle(await (await page.$('#play')).boundingBox()));
      await waitForGame(page, log);
      at = {};
      for (const name of CONTROL_NAMES) {
        at[name] = middle((await control(page, name)).box);
      }
      released = await looks(page);
    });

    afterEach(async () => {
      assert.deepEqual(log.errors, []);
      await page.close();
    });

    it('shows the four controls on the screen and off the game, each at least 48 pixels', async () => {
      const {canvas, viewport} = await layout(page);
      for (const name of CONTROL_NAMES) {
        const {box} = await control(page, name);
        assert.ok(box, `${name} is a button on the page`);
        assert.ok(box.width >= 48 && box.height >= 48, `${name}: ${box.width} x ${box.height}`);
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width &&
                  box.y + box.height <= viewport.height, `${name} lies on the screen`);
        assert.ok(!overlap(box, canvas), `${name} keeps off the game`);
        if (orientation === 'portrait') {
          assert.ok(box.y >= canvas.y + canvas.height, `${name} lies under the game`);
        } else {
          assert.ok(box.x + box.width <= canvas.x || box.x >= canvas.x + canvas.width, `${name} lies beside it`);
        }
      }
    });

    it('the start tap starts the sound; Move left moves the ship while held, and looks pressed', async () => {
      assert.deepEqual(await contextStates(page), ['running']);
      await fingers.put(1, at['Move left']);
      await waitForScreen(page, 'the ship at the left edge', (s) => s.shipCenter(SHIP_ROW) <= 30);
      const pressed = await looks(page);
      assert.notEqual(pressed['Move left'], released['Move left'], 'Move left looks pressed');
      assert.equal(pressed['Fire'], released['Fire'], 'Fire does not');
      await fingers.lift(1);
      assert.deepEqual(await looks(page), released, 'nothing looks pressed once the finger is lifted');
    });

    it('turns the ship when a finger slides from Move left onto Move right, and stops it on the lift', async () => {
      await fingers.put(1, at['Move left']);
      await waitForScreen(page, 'the ship moving left', (s) => s.shipCenter(SHIP_ROW) <= SHIP_START_CENTER - 60);
      await fingers.slide(1, at['Move right']);
      await waitForScreen(page, 'the ship moving right', (s) => s.shipCenter(SHIP_ROW) >= SHIP_START_CENTER);
      await fingers.lift(1);
      await assertShipStill(page, 'nothing is held after the lift');
    });

    it('moves and fires with two fingers at once; lifting one keeps the other', async () => {
      await waitForScreen(page, 'the score line after the intro', showsScoreLine);
      await fingers.put(1, at['Move left']);
      await fingers.put(2, at['Fire']);
      await waitForScreen(page, 'the ship moving left, firing', (s) =>
        showsShot(s) && s.shipCenter(SHIP_ROW) <= SHIP_START_CENTER - 40);
      await fingers.lift(1);
      const still = await looks(page);
      assert.equal(still['Move left'], released['Move left'], 'Move left is let go');
      assert.notEqual(still['Fire'], released['Fire'], 'Fire is still held');
      await assertShipStill(page, 'the ship stops with its finger lifted');
      // A shot just above the ship, fired after the other finger's lift: a
      // shot rises 7 pixels a step, so one from before the lift is long gone.
      const ship = (await screen(page)).shipCenter(SHIP_ROW);
      await waitForScreen(page, 'a fresh shot above the ship', (s) =>
        showsShot(s, {from: ship - 8, to: ship + 8, top: 420}));
      await fingers.lift(2);
    });

    it('lets go of everything when the system cancels the touch', async () => {
      await fingers.put(1, at['Move right']);
      await fingers.put(2, at['Fire']);
      await waitForScreen(page, 'the ship moving right', (s) => s.shipCenter(SHIP_ROW) >= SHIP_START_CENTER + 40);
      await fingers.cancel();
      assert.deepEqual(await looks(page), released);
      await assertShipStill(page, 'nothing is held after the cancel');
    });

    it('lets go of everything when the page is hidden', async () => {
      await fingers.put(1, at['Move right']);
      await waitForScreen(page, 'the ship moving right', (s) => s.shipCenter(SHIP_ROW) >= SHIP_START_CENTER + 40);
      await putAwayAndBack(session.browser, page);
      assert.deepEqual(await looks(page), released);
      await assertShipStill(page, 'nothing is held after the page came back');
      await fingers.cancel();
    });

    it('opens the panel with Settings, drags a slider, and closes with a tap on Close', async () => {
      await fingers.tap(at['Settings']);
      const panel = await waitForScreen(page, 'the settings panel', showsSettingsPanel);
      const knob = sfxKnob(panel);
      assert.ok(Math.abs(knob - 335) <= 3, `the sound at 35 %: knob at ${knob}`);
      // From the knob 100 game pixels to the left: a third of the way down.
      await fingers.put(1, await gamePoint(page, 335, SFX_TRACK_ROW));
      await fingers.slide(1, await gamePoint(page, 235, SFX_TRACK_ROW));
      await fingers.lift(1);
      await waitForScreen(page, 'the knob dragged left', (s) => Math.abs(sfxKnob(s) - 236) <= 4);
      await fingers.tap(await gamePoint(page, CLOSE.x, CLOSE.y));
      await waitForScreen(page, 'play again after the panel', (s) => showsScoreLine(s) && !showsSettingsPanel(s));
    });

    it('lets nothing zoom, scroll, reload, select or open a menu', async () => {
      await backToTheLeftEdge();
      await inPage(page, () => {
        window.__stays = true;
        window.__menus = [];
        window.addEventListener('contextmenu', (event) => window.__menus.push(event.defaultPrevented));
      });
      const {canvas} = await layout(page);
      const game = {x: canvas.x + canvas.width / 2, y: canvas.y + canvas.height / 2};
      // A place on neither the game nor a control.
      const bare = orientation === 'portrait' ? {x: 195, y: canvas.y + canvas.height + 20} : {x: 20, y: 20};
      for (const where of [game, bare]) {
        // Two fingers pinching outwards, a double tap, a pull down from the top.
        await fingers.put(1, {x: where.x - 20, y: where.y});
        await fingers.put(2, {x: where.x + 20, y: where.y});
        await fingers.slide(2, {x: where.x + 120, y: where.y + 60});
        await fingers.lift(2);
        await fingers.lift(1);
        await fingers.tap(where);
        await fingers.tap(where);
        await fingers.put(1, {x: where.x, y: 10});
        await fingers.slide(1, {x: where.x, y: 300}, 20);
        await fingers.lift(1);
        // A long press.
        await fingers.put(1, where);
        await waitFrames(page, 90);
        await fingers.lift(1);
        const shown = await layout(page);
        assert.equal(shown.zoom, 1, 'no zoom');
        assert.deepEqual([shown.scroll.x, shown.scroll.y], [0, 0], 'no scroll');
      }
      assert.equal(await inPage(page, () => window.__stays), true, 'the page was not reloaded');
      assert.equal(await inPage(page, () => String(getSelection())), '', 'nothing selected');
      assert.ok((await inPage(page, () => window.__menus)).every((prevented) => prevented), 'no menu');
    });
  });
}

describe('a lost game on a phone', () => {
  const session = browserSession();
  // 300 pixels tall: the first wave's fifth row lands on the ship.
  const HEIGHT = 300;
  const RESTART = {x: 320, y: (HEIGHT - 280) / 2 + 172};

  it('plays again with a tap on Restart', async () => {
    const {page, log} = await session.open({query: `?height=${HEIGHT}`, viewport: PHONES.portrait});
    await waitForGame(page, log);
    await waitForScreen(page, 'the game-over screen', (s) => showsGameOver(s, null, HEIGHT));
    const fingers = await Fingers.on(page);
    await fingers.tap(await gamePoint(page, RESTART.x, RESTART.y));
    await waitForScreen(page, 'a new game: the ship at its start, no game-over box', (s) =>
      !showsGameOver(s, null, HEIGHT) && s.shipCenter(HEIGHT - 25) === SHIP_START_CENTER);
    assert.deepEqual(log.errors, []);
  });
});

describe('a desktop used with a mouse', () => {
  const session = browserSession();

  it('shows no touch controls, until it is touched', async () => {
    const {page, log} = await session.open({viewport: {width: 1000, height: 720}});
    await waitForGame(page, log);
    const {canvas} = await layout(page);
    await page.mouse.move(canvas.x + 100, canvas.y + 100);
    await page.mouse.click(canvas.x + 200, canvas.y + 200);
    await page.keyboard.press('ArrowLeft');
    await waitFrames(page, 10);
    for (const name of CONTROL_NAMES) {
      assert.equal((await control(page, name)).box, null, `no ${name} shown`);
    }
    // A touch screen beside the mouse: the first touch shows the controls.
    const fingers = await Fingers.on(page);
    await fingers.tap({x: canvas.x + 200, y: canvas.y + 200});
    await waitUntil('the controls shown', async () => (await control(page, 'Fire')).box !== null);
    const after = await layout(page);
    for (const name of CONTROL_NAMES) {
      const {box} = await control(page, name);
      assert.ok(box && !overlap(box, after.canvas), `${name} shown beside the game`);
    }
    // The mouse works them too.
    const settings = middle((await control(page, 'Settings')).box);
    await page.mouse.click(settings.x, settings.y);
    await waitForScreen(page, 'the settings panel', showsSettingsPanel);
    assert.deepEqual(log.errors, []);
  });
});
