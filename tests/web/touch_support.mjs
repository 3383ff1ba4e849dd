// Playing the page as a phone player does: a phone's screen through the
// DevTools Protocol's device emulation (Emulation.setDeviceMetricsOverride and
// setTouchEmulationEnabled, as puppeteer's viewport sets them), fingers through
// Input.dispatchTouchEvent, and the touch controls found by their accessible
// names in the browser's accessibility tree.
import {inPage, PANEL_APPLY, PANEL_CLOSE, waitUntil} from './support.mjs';

// Two phones' screens, in CSS pixels, at a phone's pixel density.
export const PHONES = {
  portrait: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false},
  landscape: {width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true},
  small: {width: 360, height: 640, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: false},
};

// A tablet in portrait.
export const TABLET_PORTRAIT = {width: 820, height: 1180, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
  isLandscape: false};

// A tablet's screen in landscape, larger than the game.
export const TABLET = {width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true};

export const CONTROL_NAMES = ['Move left', 'Move right', 'Fire', 'Settings'];

// Places in the 800 x 600 game's settings panel: its Close and Apply, and the
// fullscreen switch.
export const CLOSE = PANEL_CLOSE;
export const APPLY = PANEL_APPLY;
export const FULLSCREEN_SWITCH = {x: 290, y: 374};

// The control with the accessible name `name` (a button, or a switch), and
// its box on the page (null while it is not shown).
export async function control(page, name, role = 'button') {
  const handle = await page.$(`::-p-aria([name="${name}"][role="${role}"])`);
  return handle ? {handle, box: await handle.boundingBox()} : {handle: null, box: null};
}

// The names of the touch controls the player can see now.
export async function visibleControls(page) {
  return inPage(page, () => [...document.querySelectorAll('#playfield button.touch')]
    .filter((button) => button.getClientRects().length > 0 && getComputedStyle(button).visibility === 'visible')
    .map((button) => button.getAttribute('aria-label') || button.textContent.trim()));
}

// Every touch control of every screen, shown or not, with its box: the page
// lays all of them out while a game runs, and shows those of the screen.
export async function allControls(page) {
  return inPage(page, () => [...document.querySelectorAll('#playfield button.touch')].map((button) => {
    const box = button.getBoundingClientRect();
    return {name: button.getAttribute('aria-label') || button.textContent.trim(), screen:
      button.closest('.touch-bar').dataset.screen, box: {x: box.x, y: box.y, width: box.width, height: box.height}};
  }));
}

export const middle = (box) => ({x: box.x + box.width / 2, y: box.y + box.height / 2});

// How each control looks (its colour and shape), to tell pressed from not.
export async function looks(page) {
  return inPage(page, (names) => Object.fromEntries(names.map((name) => {
    const style = getComputedStyle(document.querySelector(`button[aria-label="${name}"]`));
    return [name, `${style.backgroundColor} ${style.transform}`];
  })), CONTROL_NAMES);
}

// The fingers on a page's touch screen, each known by a number.
export class Fingers {
  constructor(page, session) {
    this.page = page;
    this.session = session;
    this.down = new Map();
  }

  static async on(page) {
    return new Fingers(page, await page.createCDPSession());
  }

  #points() {
    return [...this.down].map(([id, {x, y}]) => ({id, x, y, radiusX: 8, radiusY: 8, force: 1}));
  }

  async put(id, {x, y}) {
    this.down.set(id, {x, y});
    await this.session.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: this.#points()});
  }

  async slide(id, to, steps = 8) {
    const from = this.down.get(id);
    for (let step = 1; step <= steps; ++step) {
      this.down.set(id, {x: from.x + (to.x - from.x) * step / steps, y: from.y + (to.y - from.y) * step / steps});
      await this.session.send('Input.dispatchTouchEvent', {type: 'touchMove', touchPoints: this.#points()});
    }
  }

  // Lifts one finger; the others stay down.
  async lift(id) {
    const {x, y} = this.down.get(id);
    this.down.delete(id);
    await this.session.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: [{id, x, y}]});
  }

  // The system takes every finger away (a call comes in, say).
  async cancel() {
    this.down.clear();
    await this.session.send('Input.dispatchTouchEvent', {type: 'touchCancel', touchPoints: []});
  }

  async tap(at, id = 9) {
    await this.put(id, at);
    await this.lift(id);
  }
}

// The canvas and the page's size, in CSS pixels.
export async function layout(page) {
  return inPage(page, () => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    const root = document.documentElement;
    return {
      canvas: {x: box.x, y: box.y, width: box.width, height: box.height},
      game: {width: document.getElementById('canvas').width, height: document.getElementById('canvas').height},
      viewport: {width: innerWidth, height: innerHeight},
      scroll: {width: root.scrollWidth, height: root.scrollHeight, x: scrollX, y: scrollY},
      zoom: visualViewport.scale,
    };
  });
}

// Whether two boxes share any area.
export function overlap(a, b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The page hidden behind another tab (another app, to a phone's page), and
// shown again.
export async function putAwayAndBack(browser, page) {
  const other = await browser.newPage();
  await other.bringToFront();
  await waitUntil('the game page hidden', () => inPage(page, () => document.hidden));
  await page.bringToFront();
  await other.close();
  await waitUntil('the game page shown again', () => inPage(page, () => !document.hidden));
}
