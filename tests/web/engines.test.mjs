// The game played in one browser engine (ZARKOVANE_ENGINE: chromium,
// firefox or webkit, see engines.mjs), in a real window on a desktop of the
// tests' own with a window manager and a sound server (desktop.mjs): a key
// or a click starts it with its sound; it moves, fires, opens and closes its
// panel, goes fullscreen and back, is drawn enlarged and sharp; a lost game
// is restarted with R and with a click; Q ends it and Play again starts
// another; a reload with no network plays. Where the browser refuses
// fullscreen, or has none, the page says so and the game fits the window
// again at once and plays on.
//
// The screen is checked with the same facts as in Chromium's own tests: the
// game draws the same pixels in every engine.
import assert from 'node:assert/strict';
import {after, before, describe, it} from 'node:test';

import {Desktop} from './desktop.mjs';
import {launchEngine} from './engines.mjs';
import {
  FACTS, gameOverEntries, gamePoint, hold, inPage, pageMessage, pageProbes, PANEL_APPLY, shipRow, SHIP_ROW,
  SHIP_START_CENTER, showsGameOver, showsPlayerBullet, showsScoreLine, showsSettingsPanel, soundPeak,
  startGame, startServer, waitForGame, waitForScreen, waitUntil,
} from './support.mjs';
import {FULLSCREEN_SWITCH} from './touch_support.mjs';


const ENGINE = process.env.ZARKOVANE_ENGINE;
// A game lost takes some hundreds of steps: a minute or more where a busy
// machine draws a few frames a second.
const LOSS_BOUND_MS = 300_000;
if (!ENGINE) {
  throw new Error('ZARKOVANE_ENGINE must name the engine: chromium, firefox or webkit');
}

// The page's notes on fullscreen, each time one shows: the note may hide
// again before a busy machine has looked.
function noteProbe() {
  window.__notes = [];
  const watch = () => {
    const note = document.getElementById('fullscreen-note');
    new MutationObserver(() => {
      if (!note.hidden) {
        window.__notes.push(note.textContent);
      }
    }).observe(note, {attributes: true, attributeFilter: ['hidden']});
  };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', watch);
  } else {
    watch();
  }
}

// A browser that refuses fullscreen: its request rejects, as it does where
// the page has no right to it.
function refuseFullscreen() {
  Element.prototype.requestFullscreen = function () {
    return Promise.reject(new DOMException('Fullscreen is not allowed here.', 'NotAllowedError'));
  };
}

// A browser without the Fullscreen API, as Safari on an iPhone: none of its
// names, with or without a prefix.
function removeFullscreen() {
  const names = (prototype) => Object.getOwnPropertyNames(prototype).filter((name) => /fullscreen/i.test(name));
  for (const prototype of [Element.prototype, HTMLElement.prototype, Document.prototype]) {
    for (const name of names(prototype)) {
      delete prototype[name];
    }
  }
}

// The game in play: the ship on the screen, the panel closed.
const showsPlay = (s) => !showsSettingsPanel(s) && s.shipCenter(SHIP_ROW) !== null;

// A game just begun (and not played yet): the ship at its start place, no
// game-over box. (Its intro may be over before a busy machine has looked.)
const showsNewGame = (s, height = 600) =>
  !showsGameOver(s, null, height) && s.shipCenter(shipRow(height)) === SHIP_START_CENTER;

const contextStates = (tab) => inPage(tab, () => window.__probe.contexts.map((c) => c.state));
const fullscreenElement = (tab) => inPage(tab, () => document.fullscreenElement?.id ?? null);
const canvasBox = (tab) => inPage(tab, () => {
  const box = document.getElementById('canvas').getBoundingClientRect();
  return {x: box.x, y: box.y, width: box.width, height: box.height, innerWidth, innerHeight};
});

// Waits until the game's canvas lies as `condition(box)` wants it; a failure
// says where it lay.
async function waitForCanvas(tab, what, condition) {
  let last = null;
  try {
    await waitUntil(what, async () => condition(last = await canvasBox(tab)));
  } catch (error) {
    error.message += ` (the canvas: ${JSON.stringify(last)})`;
    throw error;
  }
}
const sameBox = (a, b) => ['x', 'y', 'width', 'height'].every((side) => Math.abs(a[side] - b[side]) < 1.5);

async function clickGame(tab, {x, y}) {
  const at = await gamePoint(tab, x, y);
  await tab.mouse.click(at.x, at.y);
}

// The panel opened with Escape, its fullscreen switch flipped and Apply
// clicked, which closes it.
async function applyFullscreenSwitch(tab) {
  await tab.keyboard.press('Escape');
  await waitForScreen(tab, 'the settings panel', showsSettingsPanel);
  await clickGame(tab, FULLSCREEN_SWITCH);
  await clickGame(tab, PANEL_APPLY);
}

// The ship taken to the left edge, out of the first wave's reach.
const shipToLeftEdge = (tab) => hold(tab, 'ArrowLeft', () =>
  waitForScreen(tab, 'the ship at the left edge', (s) => s.shipCenter(SHIP_ROW) <= 30));

describe(`the game in ${ENGINE}, in a real window`, () => {
  let desktop;
  let engine;
  let site;
  let offline = false;  // the network is down: the server answers nothing
  const open = (query = '', scripts = []) =>
    engine.open(`${site.origin}/${query}`, {scripts: [[pageProbes, false], [noteProbe], ...scripts]});

  before(async () => {
    desktop = await Desktop.start();
    site = await startServer((path, response) => {
      if (offline) {
        response.socket.destroy();
        return true;
      }
      return false;
    });
    engine = await launchEngine(ENGINE, desktop);
  });

  after(async () => {
    await engine?.close();
    site?.server.close();
    desktop?.stop();
  });

  describe('a game played through', () => {
    let tab;

    before(async () => {
      tab = await open();
      await waitForGame(tab, tab.log);
    });

    it('starts at the first key, with its sound running, and the shots are heard', async () => {
      // The browser's own rule on sound holds here: the key that started the
      // game let it play, however long the browser takes to start it.
      await waitUntil('the sound running', async () => (await contextStates(tab)).join() === 'running');
      await shipToLeftEdge(tab);
      await waitForScreen(tab, 'the score line after the intro', showsScoreLine);
      const quiet = await soundPeak(tab);
      // Firing until a shot is heard: a busy machine may look at the sound
      // between two shots.
      await hold(tab, ' ', async () => {
        await waitForScreen(tab, 'a bullet above the ship', showsPlayerBullet);
        await waitUntil('the shots reaching the speakers', async () => (await soundPeak(tab)) > quiet + 0.01);
      });
      await waitUntil('the browser\'s sound playing on the sound server', () => desktop.soundPlaying());
      assert.deepEqual(tab.log.errors, []);
    });

    it('opens and closes the settings panel with Escape, and moves the ship', async () => {
      await tab.keyboard.press('Escape');
      await waitForScreen(tab, 'the settings panel', showsSettingsPanel);
      await tab.keyboard.press('Escape');
      await waitForScreen(tab, 'play again after the panel', (s) => showsScoreLine(s) && !showsSettingsPanel(s));
      await hold(tab, 'ArrowRight', () =>
        waitForScreen(tab, 'the ship moving right', (s) => s.shipCenter(SHIP_ROW) > 60));
      await shipToLeftEdge(tab);
    });

    // A new game for the checks that follow: a busy machine may take some
    // minutes over them, which the game plays on meanwhile.
    it('ends with Q, and plays again', async () => {
      await hold(tab, 'q', () => waitUntil('the ended page', () => pageMessage(tab)));
      assert.equal(await pageMessage(tab), 'The game has ended.');
      const again = await inPage(tab, () => {
        const box = document.getElementById('again').getBoundingClientRect();
        return {x: box.x + box.width / 2, y: box.y + box.height / 2};
      });
      tab.log.lines.length = 0;
      await tab.mouse.click(again.x, again.y);
      await waitForGame(tab, tab.log);
      await waitForScreen(tab, 'a new game', showsNewGame);
      // The new game's ship, out of the first wave's reach for the checks
      // below, which take a while on a busy machine.
      await shipToLeftEdge(tab);
      assert.deepEqual(tab.log.errors, []);
    });

    it('draws the game enlarged and sharp, as the desktop draws it', async () => {
      const {raw} = await waitForScreen(tab, 'the ship', (s) => s.shipCenter(SHIP_ROW) !== null);
      assert.ok(raw.width > 800 && raw.height > 600, `the game is shown enlarged: ${raw.width} x ${raw.height}`);
      // The ship's rows: its green in one shade (the one of its lives left),
      // where a smoothed picture blends it into the stars around it in
      // dozens.
      const greens = new Set();
      const scale = raw.height / 600;
      for (let y = Math.ceil((SHIP_ROW - 25) * scale); y < Math.floor((SHIP_ROW + 4) * scale); ++y) {
        for (let x = 0; x < raw.width; ++x) {
          const [r, g, b] = raw.at(x, y);
          if (g > r + 40 && g > b + 40) {
            greens.add(`${r},${g},${b}`);
          }
        }
      }
      const shades = FACTS.colors.ship_shades.map((shade) => shade.join());
      assert.equal(greens.size, 1, `the greens in the ship's rows: ${[...greens].join(' ')}`);
      assert.ok(shades.includes([...greens][0]), `the ship's green: ${[...greens][0]}`);
    });

    // Firefox and WebKit keep Escape for themselves in fullscreen, and leave
    // it; the Escape that Chromium's DevTools send reaches the page, whose
    // panel then leaves it by its switch.
    it('goes fullscreen from the panel, showing the whole frame, and back', async () => {
      const windowed = await canvasBox(tab);
      await applyFullscreenSwitch(tab);
      await waitUntil('fullscreen on', async () => (await fullscreenElement(tab)) === 'playfield');
      await waitForCanvas(tab, 'the whole frame as large as the screen allows', (box) => {
        const inside = box.x >= -0.5 && box.y >= -0.5 && box.x + box.width <= box.innerWidth + 0.5 &&
          box.y + box.height <= box.innerHeight + 0.5;
        return box.innerWidth === desktop.screen.width && inside &&
          (Math.abs(box.width - box.innerWidth) < 1.5 || Math.abs(box.height - box.innerHeight) < 1.5);
      });
      await waitForScreen(tab, 'the ship in fullscreen', (s) => s.shipCenter(SHIP_ROW) !== null);
      if (ENGINE === 'chromium') {
        await applyFullscreenSwitch(tab);
      } else {
        await tab.keyboard.press('Escape');
      }
      await waitUntil('fullscreen off', async () => (await fullscreenElement(tab)) === null);
      await waitForCanvas(tab, 'the game in the window again', (box) => sameBox(box, windowed));
      await waitForScreen(tab, 'play in the window', showsPlay);
      // The next Escape is the game's again.
      await tab.keyboard.press('Escape');
      await waitForScreen(tab, 'the settings panel in the window', showsSettingsPanel);
      await tab.keyboard.press('Escape');
      await waitForScreen(tab, 'play after the panel', showsPlay);
      assert.deepEqual(tab.log.errors, []);
    });

    it('plays after a reload with no network', async () => {
      await waitUntil('the site kept for offline play', () => inPage(tab, async () =>
        (await navigator.serviceWorker.getRegistration())?.active?.state === 'activated'));
      offline = true;
      try {
        tab.log.lines.length = 0;
        await tab.reload();
        await waitForGame(tab, tab.log);
        await waitForScreen(tab, 'a new game, offline', showsNewGame);
        assert.deepEqual(tab.log.errors, []);
      } finally {
        offline = false;
      }
    });

    after(() => tab?.close());
  });

  it('starts at a click with its sound, and restarts a lost game with R and with a click on Restart', async () => {
    // 300 pixels tall: the first wave's fifth row lands on the ship.
    const height = 300;
    const tab = await open(`?height=${height}`);
    try {
      await startGame(tab, 'click');
      await waitForGame(tab, tab.log);
      await waitUntil('the sound running', async () => (await contextStates(tab)).join() === 'running');
      const newGame = (s) => showsNewGame(s, height);
      await waitForScreen(tab, 'the game lost', (s) => showsGameOver(s, 0, height), LOSS_BOUND_MS);
      await hold(tab, 'r', () => waitForScreen(tab, 'a new game after R', newGame));
      await waitForScreen(tab, 'the next game lost', (s) => showsGameOver(s, null, height), LOSS_BOUND_MS);
      const restart = gameOverEntries(height)[0];
      await clickGame(tab, {x: restart.x + Math.trunc(restart.w / 2), y: restart.y + Math.trunc(restart.h / 2)});
      await waitForScreen(tab, 'a new game after the click', newGame);
      assert.deepEqual(tab.log.errors, []);
    } finally {
      await tab.close();
    }
  });

  // A page whose request is refused, and one with no Fullscreen API at all.
  // WebKit's driver runs no script before the page's own: its page without
  // the API is WebKit with the API switched off.
  const UNAVAILABLE = [
    {name: 'refuses it', scripts: [[refuseFullscreen]]},
    {name: 'has no Fullscreen API', scripts: ENGINE === 'webkit' ? [] : [[removeFullscreen]],
      withoutFullscreen: ENGINE === 'webkit'},
  ];
  for (const {name, scripts, withoutFullscreen} of UNAVAILABLE) {
    it(`says so where the browser ${name}, and the game fits the window again at once and plays`, async () => {
      const own = withoutFullscreen ? await launchEngine(ENGINE, desktop, {withoutFullscreen}) : null;
      const tab = await (own ?? engine).open(`${site.origin}/`, {
        scripts: [[pageProbes, false], [noteProbe], ...scripts]});
      try {
        if (withoutFullscreen) {
          assert.equal(await inPage(tab, () => typeof Element.prototype.requestFullscreen), 'undefined');
        }
        await waitForGame(tab, tab.log);
        await shipToLeftEdge(tab);
        const windowed = await canvasBox(tab);
        await applyFullscreenSwitch(tab);
        await waitUntil('the page\'s note', async () => (await inPage(tab, () => window.__notes)).length > 0);
        assert.deepEqual(await inPage(tab, () => window.__notes),
                         ['Fullscreen is not available here; the game goes on in the page.']);
        assert.equal(await fullscreenElement(tab), null);
        // Whole in the window, where it was before, and playing.
        await waitForCanvas(tab, 'the game fitted to the window again', (box) => sameBox(box, windowed));
        await hold(tab, 'ArrowRight', () => waitForScreen(tab, 'the ship moving right, the panel closed',
          (s) => !showsSettingsPanel(s) && s.shipCenter(SHIP_ROW) > 60));
        assert.deepEqual(tab.log.errors, []);
      } finally {
        await tab.close();
        await own?.close();
      }
    });
  }
});
