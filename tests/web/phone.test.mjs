// A phone player's game with fingers alone: every screen's own touch
// controls (a game lost, Restart, Settings from the game-over screen, the
// volumes, the fullscreen switch, Apply, Close, Quit), the phone turned in
// the middle of them, the page hidden in play and shown again to a paused
// game, the controls' size on phones and a tablet, and a page that paints
// before it does anything else.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {
  browserSession, inPage, pageMessage, SHIP_START_CENTER, settingsPanelTracks, shipRow, showsGameOver,
  showsScoreLine, showsSettingsPanel, waitForGame, waitForScreen, waitFrames, waitUntil,
} from './support.mjs';
import {
  allControls, control, Fingers, layout, middle, overlap, PHONES, putAwayAndBack, TABLET_PORTRAIT, visibleControls,
} from './touch_support.mjs';

// What each screen offers a finger.
const PLAY = ['Move left', 'Move right', 'Fire', 'Settings'];
const GAME_OVER = ['Restart', 'Settings', 'Quit'];
const PANEL = ['SFX volume down', 'SFX volume up', 'Music volume down', 'Music volume up', 'Fullscreen', 'Apply',
  'Close'];

// The middle of a slider's knob in the game's picture, from the knob's
// colours on the middle row of its track; null where there is none.
function knob(shown, track) {
  const row = track.y + Math.trunc(track.h / 2);
  let sum = 0;
  let n = 0;
  for (let x = track.x - 15; x < track.x + track.w + 15; ++x) {
    if (shown.is(x, row, [0, 255, 200]) || shown.is(x, row, [60, 90, 160])) {
      sum += x;
      ++n;
    }
  }
  return n > 10 ? sum / n : null;
}

// A knob `percent` of the way along its track (the game: 3 pixels a percent).
const knobAt = (track, percent) => track.x + percent * track.w / 100;

// Taps the control named `name` once it shows.
async function tapControl(page, fingers, name, role = 'button') {
  const {box} = await waitUntil(`${name} shown`, async () => {
    const found = await control(page, name, role);
    return found.box ? found : null;
  });
  await fingers.tap(middle(box));
}

async function waitForControls(page, names, what) {
  await waitUntil(`the controls of ${what}`, async () =>
    JSON.stringify(await visibleControls(page)) === JSON.stringify(names));
}

describe('a phone player, with fingers only', () => {
  const session = browserSession();

  it('goes through every screen\'s controls, the phone turned in the middle', async () => {
    // 300 pixels tall: the first wave's fifth row lands on the ship, and the
    // game is lost within seconds.
    const HEIGHT = 300;
    const lost = (s) => showsGameOver(s, null, HEIGHT);
    const panel = (s) => showsSettingsPanel(s, HEIGHT);
    const tracks = settingsPanelTracks(HEIGHT);
    const {page, log} = await session.open({query: `?height=${HEIGHT}`, viewport: PHONES.portrait});
    const fingers = await Fingers.on(page);
    await waitUntil('the start screen', () => inPage(page, () => document.body.dataset.state === 'ready'));
    await fingers.tap(middle(await (await page.$('#play')).boundingBox()));
    await waitForGame(page, log);
    await waitForControls(page, PLAY, 'play');

    await waitForScreen(page, 'a lost game', lost);
    await waitForControls(page, GAME_OVER, 'the game-over screen');
    // Put away on the game-over screen: nothing changes.
    await putAwayAndBack(session.browser, page);
    await waitFrames(page, 10);
    assert.ok(lost(await waitForScreen(page, 'still the game-over screen', lost)));
    await waitForControls(page, GAME_OVER, 'the game-over screen, after the page came back');

    await tapControl(page, fingers, 'Restart');
    await waitForScreen(page, 'a new game: the ship at its start, no game-over box', (s) =>
      !lost(s) && s.shipCenter(shipRow(HEIGHT)) === SHIP_START_CENTER);
    await waitForControls(page, PLAY, 'play again');

    await waitForScreen(page, 'the game lost again', lost);
    await tapControl(page, fingers, 'Settings');
    let shown = await waitForScreen(page, 'the panel over the lost game', panel);
    await waitForControls(page, PANEL, 'the panel');
    assert.ok(Math.abs(knob(shown, tracks.effects) - knobAt(tracks.effects, 35)) <= 2, 'the effects at 35 %');

    // Each volume a step up and a step down, in landscape for the music.
    const steps = [
      {name: 'SFX volume up', track: tracks.effects, percent: 40},
      {name: 'SFX volume down', track: tracks.effects, percent: 35},
      {turn: PHONES.landscape},
      {name: 'Music volume up', track: tracks.music, percent: 55},
      {name: 'Music volume down', track: tracks.music, percent: 50},
      {turn: PHONES.portrait},
    ];
    for (const {name, track, percent, turn} of steps) {
      if (turn) {
        await page.setViewport(turn);
        await waitUntil('the controls laid out anew', async () => {
          const {canvas} = await layout(page);
          return (await allControls(page)).every(({box}) => !overlap(box, canvas));
        });
        continue;
      }
      await tapControl(page, fingers, name);
      await waitForScreen(page, `${name}: the knob at ${percent} %`, (s) =>
        panel(s) && Math.abs(knob(s, track) - knobAt(track, percent)) <= 2);
    }

    // The switch shows where it stands; Apply takes it to the page.
    assert.equal((await control(page, 'Fullscreen', 'switch')).box !== null, true);
    await tapControl(page, fingers, 'Fullscreen', 'switch');
    await waitUntil('the switch on', () =>
      inPage(page, () => document.querySelector('[role="switch"]').getAttribute('aria-checked') === 'true'));
    await tapControl(page, fingers, 'Apply');
    await waitUntil('fullscreen', () => inPage(page, () => document.fullscreenElement?.id === 'playfield'));
    await waitForScreen(page, 'the game-over screen after Apply', (s) => lost(s) && !panel(s));
    await waitForControls(page, GAME_OVER, 'the game-over screen after Apply');

    await tapControl(page, fingers, 'Settings');
    await waitForScreen(page, 'the panel again', panel);
    await tapControl(page, fingers, 'Close');
    await waitForScreen(page, 'the game-over screen after Close', (s) => lost(s) && !panel(s));

    await tapControl(page, fingers, 'Quit');
    assert.equal(await waitUntil('the game ended', () => pageMessage(page)), 'The game has ended.');
    assert.deepEqual(log.errors, []);
    await page.close();
  });

  it('finds the game paused after the page was hidden in play, and plays on with Close', async () => {
    const {page, log} = await session.open({viewport: PHONES.portrait});
    await waitForGame(page, log);
    const fingers = await Fingers.on(page);
    await waitForScreen(page, 'the score line after the intro', showsScoreLine);
    // A finger on Move right when the page goes: let go, and the game paused.
    await fingers.put(1, middle((await control(page, 'Move right')).box));
    await putAwayAndBack(session.browser, page);
    await fingers.cancel();
    const paused = await waitForScreen(page, 'the settings panel', showsSettingsPanel);
    await waitForControls(page, PANEL, 'the panel');
    // Paused: the picture stands still, frame after frame.
    await waitFrames(page, 30);
    const later = await waitForScreen(page, 'the panel still', showsSettingsPanel);
    assert.ok(paused.data.equals(later.data), 'the game stood still while paused');
    await tapControl(page, fingers, 'Close');
    await waitForScreen(page, 'play again', (s) => showsScoreLine(s) && !showsSettingsPanel(s));
    await waitForControls(page, PLAY, 'play');
    assert.deepEqual(log.errors, []);
    await page.close();
  });
});

describe('the touch controls on phones and a tablet', () => {
  const session = browserSession();
  const SCREENS = [
    {name: 'a small phone', viewport: PHONES.small},
    {name: 'a phone in portrait', viewport: PHONES.portrait},
    {name: 'a phone in landscape', viewport: PHONES.landscape},
    {name: 'a tablet in portrait', viewport: TABLET_PORTRAIT},
  ];

  for (const {name, viewport} of SCREENS) {
    it(`are 48 pixels or larger each way, on the screen and off the game, on ${name}`, async () => {
      const {page, log} = await session.open({viewport});
      await waitForGame(page, log);
      const {canvas} = await layout(page);
      const controls = await allControls(page);
      assert.equal(controls.length, PLAY.length + GAME_OVER.length + PANEL.length);
      for (const {name: control, screen, box} of controls) {
        const what = `${control} (${screen}): ${JSON.stringify(box)}`;
        assert.ok(box.width >= 48 && box.height >= 48, what);
        assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= viewport.width &&
                  box.y + box.height <= viewport.height, `${what} lies on the screen`);
        assert.ok(!overlap(box, canvas), `${what} keeps off the game`);
      }
      // Settings pauses the game: a control's width or more away from those
      // pressed all the time.
      const box = (wanted) => controls.find((c) => c.name === wanted && c.screen === 'play').box;
      for (const busy of ['Fire', 'Move left', 'Move right']) {
        const [a, b] = [box('Settings'), box(busy)];
        const apart = Math.max(b.x - (a.x + a.width), a.x - (b.x + b.width), b.y - (a.y + a.height),
          a.y - (b.y + b.height));
        assert.ok(apart >= 48, `Settings is ${apart} pixels from ${busy}`);
      }
      assert.deepEqual(log.errors, []);
      await page.close();
    });
  }
});

describe('the page\'s first paint', () => {
  const session = browserSession();

  it('waits on nothing: the check for WebGL and the downloads come after it', async () => {
    const {page} = await session.open({
      before: (p) => p.evaluateOnNewDocument(() => {
        const getContext = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          if (/webgl/.test(kind)) {
            window.__webglChecked ??= performance.now();
          }
          return getContext.call(this, kind, ...rest);
        };
      }),
    });
    const times = await waitUntil('the start screen\'s prompt', () => inPage(page, () => {
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      const downloads = performance.getEntriesByType('resource').filter((entry) => /zarkovane\./.test(entry.name));
      return document.body.dataset.state === 'ready' && paint ?
        {paint: paint.startTime, webgl: window.__webglChecked, downloads: downloads.map((d) => d.startTime)} : null;
    }));
    assert.ok(times.webgl > times.paint, JSON.stringify(times));
    assert.equal(times.downloads.length, 3, JSON.stringify(times));
    assert.ok(times.downloads.every((start) => start > times.paint), JSON.stringify(times));
    await page.close();
  });
});
