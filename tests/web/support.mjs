// What the browser tests share: the built page served from 127.0.0.1, Debian's
// Chromium driven headless through puppeteer-core, and the canvas read back
// pixel by pixel from screenshots.
//
// Nothing here waits for a fixed time where it can wait for what must show
// up: every wait polls the page or the screen, with bounds wide enough for a
// busy machine that draws WebGL in software.
import {mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {after, before} from 'node:test';

import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';

import {serve} from '../../platform/web/serve.mjs';

export const SITE = process.env.ZARKOVANE_WEB_SITE;
if (!SITE) {
  throw new Error('ZARKOVANE_WEB_SITE must name the built site folder');
}
const CHROMIUM = process.env.ZARKOVANE_CHROMIUM || '/usr/bin/chromium';

// Anything the game shows within a few hundred steps: a few seconds quiet,
// and five minutes, a last resort, on a machine so shared that Chromium's
// software WebGL draws a frame or two a second.
const SHORT_BOUND_MS = 300_000;

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// `fn(...args)` run in the page, its result returned, without acting as the
// player: puppeteer's own evaluate counts as a key press or click, which
// would let the page do what only the player may allow (go fullscreen). The
// tests read the page, and play the pad, through this alone.
// A page of another engine (engines.mjs) runs it by its own means.
const cdpSessions = new WeakMap();
export async function inPage(page, fn, ...args) {
  if (typeof page.run === 'function') {
    return page.run(fn, ...args);
  }
  if (!cdpSessions.has(page)) {
    cdpSessions.set(page, await page.createCDPSession());
  }
  const {result, exceptionDetails} = await cdpSessions.get(page).send('Runtime.evaluate', {
    expression: `(${fn})(...${JSON.stringify(args)})`,
    returnByValue: true,
    awaitPromise: true,
  });
  if (exceptionDetails) {
    throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
  }
  return result.value;
}

// What the game shows, as the C++ tests know it too: colours, and places in
// its frame.
export const FACTS = JSON.parse(readFileSync(new URL('../screen_facts.json', import.meta.url), 'utf8'));
// The game's size without options.
const [WIDTH, HEIGHT] = FACTS.window.size;

// Colours the game draws with.
const BLACK = FACTS.colors.black;
const WHITE = FACTS.colors.white;
const PANEL_BG = FACTS.colors.panel_background;
const BUTTON_COLOR = FACTS.colors.button;
const BUTTON_HIGHLIGHT = FACTS.colors.button_highlight;
// The enemies' five body colours.
export const ENEMY_COLORS = FACTS.colors.enemy_bodies;

// Keeps the page's own view of the game: every line the game writes, every
// error the page meets, the sound that reaches the speakers, and whether the
// keys the game uses were kept from scrolling the page. Runs in the page
// before any of its scripts (or, in an engine that cannot, before the first
// key). `strictSound`: see below.
export function pageProbes(strictSound = true) {
  window.__probe = {peak: 0, contexts: [], keys: [], frames: 0, firstFrame: null, lastFrame: null, longestGap: 0,
                    startInput: null, states: {}};
  // When the page first entered each of its states.
  new MutationObserver(() => {
    const state = document.body?.dataset.state;
    if (state && !(state in window.__probe.states)) {
      window.__probe.states[state] = performance.now();
    }
  }).observe(document, {attributes: true, subtree: true, attributeFilter: ['data-state']});
  // Work the page has asked the browser to do later: animation frames it
  // waits for and timers it has set, until they run or are cancelled.
  const waiting = {frames: new Set(), timers: new Set()};
  window.__probe.waiting = () => ({frames: waiting.frames.size, timers: waiting.timers.size});
  // The animation frames: how many, when the first one ran, and the longest
  // wait between two since it was last reset (how far the browser fell
  // behind).
  const requestFrame = window.requestAnimationFrame;
  const cancelFrame = window.cancelAnimationFrame;
  window.requestAnimationFrame = (callback) => {
    const id = requestFrame.call(window, (stamp) => {
      waiting.frames.delete(id);
      const probe = window.__probe;
      ++probe.frames;
      probe.firstFrame ??= performance.now();
      if (probe.lastFrame !== null && stamp > probe.lastFrame) {
        probe.longestGap = Math.max(probe.longestGap, stamp - probe.lastFrame);
      }
      probe.lastFrame = Math.max(stamp, probe.lastFrame ?? stamp);
      callback(stamp);
    });
    waiting.frames.add(id);
    return id;
  };
  window.cancelAnimationFrame = (id) => {
    waiting.frames.delete(id);
    cancelFrame.call(window, id);
  };
  const setTimer = window.setTimeout;
  const setRepeat = window.setInterval;
  const clearTimer = window.clearTimeout;
  window.setTimeout = (callback, ...rest) => {
    const id = setTimer.call(window, (...args) => {
      waiting.timers.delete(id);
      return typeof callback === 'function' ? callback(...args) : undefined;
    }, ...rest);
    waiting.timers.add(id);
    return id;
  };
  window.setInterval = (...args) => {
    const id = setRepeat.call(window, ...args);
    waiting.timers.add(id);
    return id;
  };
  window.clearTimeout = window.clearInterval = (id) => {
    waiting.timers.delete(id);
    clearTimer.call(window, id);
  };
  // When the player's first key, click or tap came, before the page saw it.
  for (const type of ['keydown', 'click']) {
    window.addEventListener(type, (event) => {
      if (event.isTrusted) {
        window.__probe.startInput ??= performance.now();
      }
    }, true);
  }
  // A browser keeps sound off until the player first presses a key or
  // clicks; headless Chromium does not, so the strictest form of that rule is
  // played here: every audio context starts suspended, and plays only once
  // the page resumes it (as it may in a key, click or tap handler) or the
  // game's audio does so at a key. (A browser in a real window keeps its own
  // rule: `strictSound` false.)
  const Native = window.AudioContext;
  class ProbedContext extends Native {
    constructor(...args) {
      super(...args);
      if (strictSound) {
        this.suspend();
      }
      this.__analyser = this.createAnalyser();
      this.__analyser.fftSize = 2048;
      window.__probe.contexts.push(this);
    }
  }
  window.AudioContext = ProbedContext;
  window.webkitAudioContext = ProbedContext;
  // Whatever is connected to the speakers is also heard by the analyser.
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && this.context.__analyser) {
      connect.call(this, this.context.__analyser);
    }
    return connect.call(this, target, ...rest);
  };
  const samples = new Float32Array(2048);
  setRepeat.call(window, () => {
    for (const context of window.__probe.contexts) {
      context.__analyser.getFloatTimeDomainData(samples);
      for (const sample of samples) {
        window.__probe.peak = Math.max(window.__probe.peak, Math.abs(sample));
      }
    }
  }, 10);
  // Seen after the page's own handlers: was the key's default action,
  // scrolling or moving the focus, prevented?
  window.addEventListener('load', () => window.addEventListener('keydown', (event) => {
    window.__probe.keys.push({key: event.key, prevented: event.defaultPrevented});
  }));
}

export async function launchBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'zarkovane-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox',
      '--no-first-run',
      '--disable-quic',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      // WebGL drawn in software: this machine has no GPU.
      '--enable-unsafe-swiftshader',
    ],
  });
  // Chromium may still write into its profile as it closes; it is gone when
  // the tests are.
  process.once('exit', () => rmSync(profile, {recursive: true, force: true, maxRetries: 3}));
  return browser;
}

// The site served on a free port; `intercept(path, response)` may answer a
// request itself (to make a file go missing, or arrive slowly).
export async function startServer(intercept = null) {
  const server = await serve(SITE, 0, intercept);
  return {server, origin: `http://127.0.0.1:${server.address().port}`};
}

// A browser and the site for the tests of one file or suite: opened before
// its first test, closed after its last. `open(options)` opens a page of the
// game in it (see openGame).
export function browserSession() {
  const session = {};
  before(async () => {
    session.browser = await launchBrowser();
    session.site = await startServer();
  });
  after(async () => {
    await session.browser?.close();
    session.site?.server.close();
  });
  session.open = (options) => openGame(session.browser, session.site.origin, options);
  return session;
}

// A page of the game, opened at `query` (e.g. "?width=1024"), with its console
// lines, its notes (info and warnings) and errors collected.
//
// The page's service worker is passed by unless `offline` is asked for, so
// that each load fetches the site as served. With `loaded: false` it returns
// as soon as the page is asked for, without waiting for it to load (a page
// whose host holds back one of its files never ends loading).
export async function openGame(browser, origin, {query = '', viewport = {width: 1000, height: 720}, before,
  offline = false, loaded = true} = {}) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.setBypassServiceWorker(!offline);
  const log = {lines: [], notes: [], errors: []};
  page.on('console', (message) => {
    if (message.type() === 'error') {
      log.errors.push(message.text());
    } else if (message.type() === 'log') {
      log.lines.push(message.text());
    } else if (['info', 'warn', 'warning'].includes(message.type())) {
      log.notes.push(message.text());
    }
  });
  page.on('pageerror', (error) => log.errors.push(String(error)));
  await page.evaluateOnNewDocument(pageProbes);
  if (before) {
    await before(page);
  }
  const going = page.goto(origin + '/' + query);
  if (loaded) {
    await going;
  } else {
    going.catch(() => {});
  }
  return {page, log};
}

// Polls `condition()` until it gives a truthy value, which it returns.
export async function waitUntil(what, condition, boundMs = SHORT_BOUND_MS) {
  const deadline = Date.now() + boundMs;
  let last;
  while (Date.now() < deadline) {
    last = await condition();
    if (last) {
      return last;
    }
    await sleep(20);
  }
  throw new Error(`not within ${boundMs / 1000} s: ${what}`);
}

// The page's state: 'loading', 'ready' (the start screen), 'running' or
// 'ended'.
const pageState = (page) => inPage(page, () => document.body?.dataset.state);

// The player's first key (Enter), click or tap on the start screen, once it
// shows. Every test that starts a game starts it here.
export async function startGame(page, by = 'key') {
  await waitUntil('the start screen', async () => (await pageState(page)) === 'ready');
  if (by === 'key') {
    await page.keyboard.press('Enter');
    return;
  }
  const box = await inPage(page, () => document.getElementById('play').getBoundingClientRect().toJSON());
  const [x, y] = [box.x + box.width / 2, box.y + box.height / 2];
  await (by === 'tap' ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
}

// The game has started: from the start screen where it shows, and then its
// canvas shows and the font line was written.
export async function waitForGame(page, log) {
  let started = false;
  await waitUntil('the game started', async () => {
    const state = await pageState(page);
    if (state === 'ready' && !started) {
      started = true;
      await startGame(page);
    }
    return state === 'running' && log.lines.includes('Successfully loaded assets/fonts/arial.ttf') &&
      (await inPage(page, () => !document.getElementById('canvas').hidden));
  });
}

// What the page says once the game has ended or failed; null before.
export async function pageMessage(page) {
  return inPage(page, () =>
    document.body.dataset.state === 'ended' ? document.getElementById('message').textContent : null);
}

// The canvas as the player sees it, at its own size in pixels.
export class Screen {
  constructor(png) {
    this.width = png.width;
    this.height = png.height;
    this.data = png.data;
  }

  // The game's own picture at its own size, where the browser shows it larger
  // (in fullscreen): the frame fitted into the screen, centred, each game
  // pixel taken from the middle of the screen pixels that show it. Where the
  // screen holds the frame alone (its shape within a pixel), each way is
  // scaled on its own, as the page scales it to whole pixels.
  fitted(width = WIDTH, height = HEIGHT) {
    const scale = Math.min(this.width / width, this.height / height);
    const whole = Math.abs(this.width - width * scale) < 1.5 && Math.abs(this.height - height * scale) < 1.5;
    const [scaleX, scaleY] = whole ? [this.width / width, this.height / height] : [scale, scale];
    const left = (this.width - width * scaleX) / 2;
    const top = (this.height - height * scaleY) / 2;
    const data = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const from = (Math.floor(top + (y + 0.5) * scaleY) * this.width + Math.floor(left + (x + 0.5) * scaleX)) * 4;
        this.data.copy(data, (y * width + x) * 4, from, from + 4);
      }
    }
    return new Screen({width, height, data});
  }

  at(x, y) {
    const i = (y * this.width + x) * 4;
    return [this.data[i], this.data[i + 1], this.data[i + 2]];
  }

  is(x, y, color) {
    const [r, g, b] = this.at(x, y);
    return r === color[0] && g === color[1] && b === color[2];
  }

  // Pixels of `color` in {x, y, w, h}.
  count(x, y, w, h, color) {
    let n = 0;
    for (let row = y; row < y + h; ++row) {
      for (let column = x; column < x + w; ++column) {
        n += this.is(column, row, color) ? 1 : 0;
      }
    }
    return n;
  }

  // Distinct colours in {x, y, w, h}.
  colors(x, y, w, h) {
    const seen = new Set();
    for (let row = y; row < y + h; ++row) {
      for (let column = x; column < x + w; ++column) {
        seen.add(this.at(column, row).join(','));
      }
    }
    return seen.size;
  }

  // The lowest row that holds at least `threshold` enemy pixels, or -1: the
  // bottom edge of the lowest row of enemies, unmoved by a stray red bullet.
  enemiesBottom(threshold = 20) {
    for (let y = this.height - 1; y >= 0; --y) {
      let n = 0;
      for (let x = 0; x < this.width; ++x) {
        n += isEnemyColor(this.at(x, y)) ? 1 : 0;
      }
      if (n >= threshold) {
        return y;
      }
    }
    return -1;
  }

  // The middle column of the longest run of the ship's green on `row` (in
  // any of its shades: it darkens as lives are lost), if 30 pixels or longer.
  shipCenter(row) {
    let best = {start: -1, length: 0};
    let start = -1;
    for (let x = 0; x <= this.width; ++x) {
      const ship = x < this.width && isShipColor(this.at(x, row));
      if (ship && start < 0) {
        start = x;
      } else if (!ship && start >= 0) {
        if (x - start > best.length) {
          best = {start, length: x - start};
        }
        start = -1;
      }
    }
    return best.length >= 30 ? best.start + Math.floor(best.length / 2) : null;
  }
}

const sameColor = (a, b) => a[0] === b[0] && a[1] === b[1] && a[2] === b[2];

function isEnemyColor(color) {
  return ENEMY_COLORS.some((enemy) => sameColor(color, enemy));
}

// The ship in any of its shades: it darkens as lives are lost.
function isShipColor(color) {
  return FACTS.colors.ship_shades.some((shade) => sameColor(color, shade));
}

// The game's picture at its own size, however large the page shows it (`raw`
// keeps it as shown, `shown` its size on the screen, in device pixels).
// Where the page shows the game enlarged, the picture it shows it by
// (sharp_picture.js) is what the player sees.
export async function screen(page) {
  const {clip, game} = await inPage(page, () => {
    const canvas = document.getElementById('canvas');
    const picture = document.getElementById('picture');
    const box = (picture.hidden ? canvas : picture).getBoundingClientRect();
    return {clip: {x: box.x, y: box.y, width: box.width, height: box.height}, game: [canvas.width, canvas.height]};
  });
  const png = Buffer.from(await page.screenshot({type: 'png', clip, optimizeForSpeed: true}));
  const raw = new Screen(PNG.sync.read(png));
  const shown = raw.width === game[0] && raw.height === game[1] ? raw : raw.fitted(...game);
  shown.png = png;
  shown.raw = raw;
  shown.shown = {width: raw.width, height: raw.height};
  return shown;
}

// Where the point (x, y) of the game lies on the page, at the scale and place
// the page shows the game: a game of `size` (by default the canvas's) fitted
// into the canvas, centred, as the game fits its frame to a larger window.
export async function gamePoint(page, x, y, size = null) {
  return inPage(page, (gx, gy, game) => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const {width, height} = game || canvas;
    const scale = Math.min(box.width / width, box.height / height);
    return {x: box.x + (box.width - width * scale) / 2 + (gx + 0.5) * scale,
            y: box.y + (box.height - height * scale) / 2 + (gy + 0.5) * scale};
  }, x, y, size);
}

// Where a failed wait leaves the last screen it saw.
const FAILURES = process.env.ZARKOVANE_WEB_FAILURES || join(tmpdir(), 'zarkovane-web-failures');

// Polls the canvas until `condition(screen)` holds; returns that screen. On
// failure the last capture is kept, to show what was on the screen instead.
export async function waitForScreen(page, what, condition, boundMs = SHORT_BOUND_MS) {
  let last = null;
  try {
    return await waitUntil(what, async () => {
      last = await screen(page);
      return condition(last) ? last : null;
    }, boundMs);
  } catch (error) {
    if (last) {
      mkdirSync(FAILURES, {recursive: true});
      const file = join(FAILURES, what.replace(/[^a-z0-9]+/gi, '_') + '.png');
      writeFileSync(file, last.png);
      error.message += ` (last screen: ${file})`;
    }
    throw error;
  }
}

// Places in the game, 800 x 600 unless the address says otherwise.
// A row near the bottom of the ship in a game `height` pixels tall.
export const shipRow = (height = HEIGHT) => height - FACTS.ship.row_from_bottom;
export const SHIP_ROW = shipRow();  // 575: the ship fills y 550..579
export const SHIP_START_CENTER = FACTS.ship.start_center;

// The corner of a box of `size` centred in a game of `gameSize`, as the game
// places it.
const corner = (gameSize, size) => gameSize.map((length, i) => Math.trunc((length - size[i]) / 2));

// The lost game's box in a game 800 wide and `height` tall: where its
// entries Restart, Quit and Settings lie ({x, y, w, h}).
export function gameOverEntries(height = HEIGHT) {
  const [gx, gy] = corner([WIDTH, height], FACTS.game_over.box_size);
  return FACTS.game_over.entries.map(([x, y, w, h]) => ({x: gx + x, y: gy + y, w, h}));
}

// The middles of the settings panel's Apply and Close in the 800 x 600 game.
function panelMiddle([x, y, w, h]) {
  const [px, py] = corner(FACTS.window.size, FACTS.settings_panel.size);
  return {x: px + x + Math.trunc(w / 2), y: py + y + Math.trunc(h / 2)};
}
export const PANEL_APPLY = panelMiddle(FACTS.settings_panel.apply);  // 330, 422
export const PANEL_CLOSE = panelMiddle(FACTS.settings_panel.close);  // 470, 422

// The lost game's box with its three entries; `selected` is the highlighted
// one.
export function showsGameOver(shown, selected = null, height = HEIGHT) {
  const [gx, gy] = corner([WIDTH, height], FACTS.game_over.box_size);
  const [sampleX, sampleY] = FACTS.game_over.entry_sample;
  const entries = gameOverEntries(height).map(({x, y}) => [x + sampleX, y + sampleY]);
  return shown.is(gx + FACTS.game_over.box_sample[0], gy + FACTS.game_over.box_sample[1], PANEL_BG) &&
    entries.every(([x, y], k) =>
      shown.is(x, y, selected === null ? (shown.is(x, y, BUTTON_HIGHLIGHT) ? BUTTON_HIGHLIGHT : BUTTON_COLOR) :
        k === selected ? BUTTON_HIGHLIGHT : BUTTON_COLOR));
}

// "GET READY!" in white across the middle, over play: no score line yet and
// no game-over box.
export function showsIntro(shown) {
  return shown.count(300, 300, 200, 36, WHITE) > 100 && shown.count(10, 10, 150, 30, WHITE) === 0 &&
    !showsGameOver(shown);
}

// The score line in white at the top left.
export function showsScoreLine(shown) {
  return shown.count(10, 10, 150, 30, WHITE) > 100;
}

// The settings panel (at PX 200, PY 140 in the 800 x 600 game) on black, in
// a game 800 wide and `height` tall.
export function showsSettingsPanel(shown, height = HEIGHT) {
  const [px, py] = corner([WIDTH, height], FACTS.settings_panel.size);
  const [sampleX, sampleY] = FACTS.settings_panel.sample;
  return shown.is(px + sampleX, py + sampleY, PANEL_BG) &&
    FACTS.settings_panel.outside.filter(([, y]) => y < height).every(([x, y]) => shown.is(x, y, BLACK));
}

// The panel's two slider tracks, {x, y, w, h}, in a game 800 wide and
// `height` tall.
export function settingsPanelTracks(height = HEIGHT) {
  const [px, py] = corner([WIDTH, height], FACTS.settings_panel.size);
  const place = ([x, y, w, h]) => ({x: px + x, y: py + y, w, h});
  return {effects: place(FACTS.settings_panel.effects_track), music: place(FACTS.settings_panel.music_track)};
}

// A white 5 x 15 bullet somewhere above the ship.
export function showsPlayerBullet(shown) {
  for (let y = 100; y < 540; y += 5) {
    for (let x = 0; x + 5 <= shown.width; ++x) {
      if (shown.count(x, y, 5, 5, WHITE) === 25 && !shown.is(x - 1, y, WHITE) && !shown.is(x + 5, y, WHITE)) {
        return true;
      }
    }
  }
  return false;
}

export async function hold(page, key, whileHeld) {
  await page.keyboard.down(key);
  try {
    return await whileHeld();
  } finally {
    await page.keyboard.up(key);
  }
}

// Waits until the browser has shown `count` more animation frames.
export async function waitFrames(page, count) {
  const start = await inPage(page, () => window.__probe.frames);
  await waitUntil(`${count} frames`, async () => (await inPage(page, () => window.__probe.frames)) >= start + count);
}

// The loudest sample that reached the speakers so far (0 to 1).
export async function soundPeak(page) {
  return inPage(page, () => window.__probe.peak);
}
