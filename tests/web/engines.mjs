// The three browser engines the page is played in, each in a real window on
// the tests' own desktop (desktop.mjs), behind one small interface, so that a
// play-through is written once and run in each:
//
//   chromium  Debian's Chromium, driven by puppeteer-core over the DevTools
//             Protocol;
//   firefox   Debian's Firefox ESR, driven by puppeteer-core over WebDriver
//             BiDi;
//   webkit    Debian's WebKitGTK (MiniBrowser, the engine of Safari), driven
//             by selenium-webdriver through WebKitWebDriver.
//
// A page of any of them ("tab") offers what the shared helpers of support.mjs
// use of a puppeteer page: keyboard.down/up/press, mouse.click, screenshot
// with a clip, and run(fn, ...args), which runs a function in the page, as
// page code, never as the player: a script that counted as a key press would
// let the page do what only the player may allow (go fullscreen, start the
// sound). Its `log` holds the page's console lines and errors.
//
// What WebKit's driver cannot do, and what stands in for it:
// - No script runs before the page's own: the probes go in once the page has
//   loaded, before the first key (the page does nothing until then), so the
//   console and errors of the loading itself are not seen here (the Chromium
//   tests of the web tier see them). A page without the Fullscreen API is
//   WebKit with that API switched off (MiniBrowser --enable-fullscreen=false).
// - No touch: fingers are played in Chromium (the web tier's touch tests).
// - No console of its own: the probes keep the page's lines, and each run()
//   brings them over.
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {createServer} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

import {PNG} from 'pngjs';
import puppeteer from 'puppeteer-core';
import {Builder, Key} from 'selenium-webdriver';
import {Origin} from 'selenium-webdriver/lib/input.js';

export const ENGINES = ['chromium', 'firefox', 'webkit'];

// A browser's start, on a busy machine.
const LAUNCH_BOUND_MS = 180_000;
// The browser's window: a viewport somewhat larger than the game, so that
// the game is shown enlarged.
const WINDOW = {width: 1000, height: 820};

const PROGRAMS = {
  chromium: process.env.ZARKOVANE_CHROMIUM || '/usr/bin/chromium',
  firefox: process.env.ZARKOVANE_FIREFOX || '/usr/bin/firefox-esr',
  webkitDriver: 'WebKitWebDriver',
  miniBrowser: process.env.ZARKOVANE_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
};

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// `promise`, or an error that names `what` once the launch bound has passed.
async function withinLaunchBound(what, promise) {
  let timer;
  const late = new Promise((done, failed) => {
    timer = setTimeout(() => failed(new Error(`${what}: not within ${LAUNCH_BOUND_MS / 1000} s`)), LAUNCH_BOUND_MS);
  });
  try {
    return await Promise.race([promise, late]);
  } finally {
    clearTimeout(timer);
  }
}

// `fn(...args)` as an expression whose value comes back as JSON text.
const call = (fn, args) => `(async () => JSON.stringify(await (${fn})(...${JSON.stringify(args)})))()`;
const parsed = (text) => (text === undefined || text === null ? undefined : JSON.parse(text));

// Runs in the page, before its scripts where the engine can, or else as soon
// as it has loaded: keeps the page's console lines and errors for the tests.
function consoleProbe() {
  if (window.__console) {
    return;
  }
  const kept = window.__console = [];
  for (const type of ['log', 'error']) {
    const native = console[type];
    console[type] = (...args) => {
      kept.push({type, text: args.map(String).join(' ')});
      return native.apply(console, args);
    };
  }
  window.addEventListener('error', (event) => kept.push({type: 'error', text: String(event.message)}));
  window.addEventListener('unhandledrejection', (event) => kept.push({type: 'error', text: String(event.reason)}));
}

// --- Chromium and Firefox, through puppeteer ------------------------------

class PuppeteerTab {
  constructor(page, run, overBiDi) {
    this.page = page;
    this.run = run;
    this.overBiDi = overBiDi;
    this.keyboard = page.keyboard;
    this.mouse = page.mouse;
    this.log = {lines: [], errors: []};
    page.on('console', (message) => {
      if (message.type() === 'error') {
        this.log.errors.push(message.text());
      } else if (message.type() === 'log') {
        this.log.lines.push(message.text());
      }
    });
    page.on('pageerror', (error) => this.log.errors.push(String(error)));
  }

  // WebDriver BiDi knows no faster encoding of its own.
  screenshot({optimizeForSpeed, ...options} = {}) {
    return this.page.screenshot(this.overBiDi ? options : {optimizeForSpeed, ...options});
  }

  reload() {
    return this.page.reload();
  }

  close() {
    return this.page.close();
  }
}

class PuppeteerEngine {
  constructor(name, browser, profile) {
    this.name = name;
    this.browser = browser;
    this.profile = profile;
  }

  static async launch(name, desktop) {
    const profile = mkdtempSync(join(tmpdir(), `zarkovane-${name}-`));
    const common = {headless: false, userDataDir: profile, env: desktop.env, defaultViewport: null,
      timeout: LAUNCH_BOUND_MS, protocolTimeout: LAUNCH_BOUND_MS};
    const browser = name === 'firefox'
      ? await puppeteer.launch({...common, browser: 'firefox', executablePath: PROGRAMS.firefox,
        args: [`--width=${WINDOW.width}`, `--height=${WINDOW.height}`]})
      : await puppeteer.launch({...common, executablePath: PROGRAMS.chromium,
        args: ['--no-sandbox', '--no-first-run', '--disable-quic', '--disable-background-networking',
          '--disable-component-update', '--disable-sync', '--password-store=basic',
          // WebGL drawn in software: this machine has no GPU.
          '--enable-unsafe-swiftshader', `--window-size=${WINDOW.width},${WINDOW.height}`]});
    return new PuppeteerEngine(name, browser, profile);
  }

  // A page at `url`, with `scripts` ([fn, ...args] each) run in it before
  // its own, at every load.
  async open(url, {scripts = []} = {}) {
    const page = await this.browser.newPage();
    page.setDefaultNavigationTimeout(LAUNCH_BOUND_MS);
    const tab = new PuppeteerTab(page, this.#runner(page), this.name === 'firefox');
    for (const [fn, ...args] of [[consoleProbe], ...scripts]) {
      await page.evaluateOnNewDocument(fn, ...args);
    }
    await page.goto(url);
    return tab;
  }

  // A function run in the page without the player's activation: through the
  // DevTools Protocol in Chromium, and in Firefox through WebDriver BiDi's
  // own command, told so (puppeteer's evaluate counts as a gesture there).
  #runner(page) {
    if (this.name === 'chromium') {
      let session = null;
      return async (fn, ...args) => {
        session ??= await page.createCDPSession();
        const {result, exceptionDetails} = await session.send('Runtime.evaluate', {
          expression: call(fn, args), returnByValue: true, awaitPromise: true, userGesture: false,
        });
        if (exceptionDetails) {
          throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
        }
        return parsed(result.value);
      };
    }
    return async (fn, ...args) => {
      const answer = await this.browser.connection.send('script.evaluate', {
        expression: call(fn, args), target: {context: page.mainFrame().browsingContext.id}, awaitPromise: true,
        resultOwnership: 'none', userActivation: false,
      });
      const {result} = answer;
      if (result.type === 'exception') {
        throw new Error(result.exceptionDetails.text);
      }
      return parsed(result.result.value);
    };
  }

  async close() {
    await this.browser.close();
    rmSync(this.profile, {recursive: true, force: true, maxRetries: 3});
  }
}

// --- WebKit, through its WebDriver ----------------------------------------

// The keys as puppeteer names them, as WebDriver sends them.
const WEBDRIVER_KEYS = {
  ArrowLeft: Key.ARROW_LEFT, ArrowRight: Key.ARROW_RIGHT, ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN,
  Enter: Key.ENTER, Escape: Key.ESCAPE, Space: Key.SPACE, Tab: Key.TAB,
};
const webDriverKey = (key) => WEBDRIVER_KEYS[key] ?? key;

class WebDriverTab {
  constructor(driver, scripts) {
    this.driver = driver;
    this.scripts = [[consoleProbe], ...scripts];
    this.log = {lines: [], errors: []};
    const act = (build) => build(driver.actions({async: true})).perform();
    this.keyboard = {
      down: (key) => act((a) => a.keyDown(webDriverKey(key))),
      up: (key) => act((a) => a.keyUp(webDriverKey(key))),
      press: (key) => act((a) => a.keyDown(webDriverKey(key)).keyUp(webDriverKey(key))),
    };
    this.mouse = {
      click: (x, y) => act((a) => a.move({x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT}).press()
        .release()),
    };
  }

  // The function's value, with the page's console lines since the last call.
  async run(fn, ...args) {
    const {value, error, kept} = await this.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const kept = () => (window.__console || []).splice(0);
      ${call(fn, args)}.then((value) => done({value, kept: kept()}),
                             (error) => done({error: String(error && error.stack || error), kept: kept()}));`);
    for (const {type, text} of kept) {
      (type === 'error' ? this.log.errors : this.log.lines).push(text);
    }
    if (error) {
      throw new Error(error);
    }
    return parsed(value);
  }

  // The viewport, cut to `clip` (as puppeteer's clip: CSS pixels, here one
  // screen pixel each).
  async screenshot({clip} = {}) {
    const whole = Buffer.from(await this.driver.takeScreenshot(), 'base64');
    if (!clip) {
      return whole;
    }
    const png = PNG.sync.read(whole);
    const x = Math.max(0, Math.round(clip.x));
    const y = Math.max(0, Math.round(clip.y));
    const width = Math.min(png.width - x, Math.round(clip.width));
    const height = Math.min(png.height - y, Math.round(clip.height));
    const cut = new PNG({width, height});
    PNG.bitblt(png, cut, x, y, width, height, 0, 0);
    return PNG.sync.write(cut);
  }

  // The tab's scripts, run once the page has loaded: WebKit's driver runs
  // none before the page's own.
  async #loaded() {
    for (const [fn, ...args] of this.scripts) {
      await this.run(fn, ...args);
    }
  }

  async goto(url) {
    await this.driver.get(url);
    await this.#loaded();
  }

  async reload() {
    await this.driver.navigate().refresh();
    await this.#loaded();
  }

  close() {
    return this.driver.quit();
  }
}

// A port that was free a moment ago.
function freePort() {
  return new Promise((done, failed) => {
    const probe = createServer();
    probe.on('error', failed);
    probe.listen(0, '127.0.0.1', () => {
      const {port} = probe.address();
      probe.close(() => done(port));
    });
  });
}

class WebKitEngine {
  constructor(server, url, browserArgs) {
    this.name = 'webkit';
    this.server = server;
    this.url = url;
    this.browserArgs = browserArgs;
    this.tabs = [];
  }

  // WebKitWebDriver, answering on a port of its own; `browserArgs` go to each
  // MiniBrowser it starts.
  static async launch(desktop, browserArgs = []) {
    const port = await freePort();
    const server = spawn(PROGRAMS.webkitDriver, [`--port=${port}`, '--host=127.0.0.1'],
      {env: desktop.env, stdio: 'ignore'});
    server.on('error', () => {});
    process.once('exit', () => server.kill());
    const url = `http://127.0.0.1:${port}`;
    const deadline = Date.now() + LAUNCH_BOUND_MS;
    for (;;) {
      if (server.exitCode !== null) {
        throw new Error(`WebKitWebDriver ended (${server.exitCode}): Debian package webkit2gtk-driver`);
      }
      const ready = await fetch(`${url}/status`, {signal: AbortSignal.timeout(10_000)}).then((r) => r.ok, () => false);
      if (ready) {
        break;
      }
      if (Date.now() > deadline) {
        server.kill();
        throw new Error(`WebKitWebDriver did not answer on ${url} within ${LAUNCH_BOUND_MS / 1000} s`);
      }
      await sleep(100);
    }
    return new WebKitEngine(server, url, browserArgs);
  }

  // Each tab is a MiniBrowser window of its own (one WebDriver session).
  // Its `scripts` ([fn, ...args] each) run at every load, once the page has
  // loaded.
  async open(url, {scripts = []} = {}) {
    const driver = await withinLaunchBound('MiniBrowser started by WebKitWebDriver',
      new Builder().usingServer(this.url).withCapabilities({
        'browserName': 'MiniBrowser',
        'webkitgtk:browserOptions': {binary: PROGRAMS.miniBrowser, args: ['--automation', ...this.browserArgs]},
        'timeouts': {script: LAUNCH_BOUND_MS, pageLoad: LAUNCH_BOUND_MS},
      }).build());
    const tab = new WebDriverTab(driver, scripts);
    this.tabs.push(tab);
    await driver.manage().window().setRect({width: WINDOW.width, height: WINDOW.height});
    await tab.goto(url);
    return tab;
  }

  async close() {
    for (const tab of this.tabs) {
      await tab.close().catch(() => {});
    }
    this.server.kill();
  }
}

// `name` launched on `desktop`. `options.withoutFullscreen`: a WebKit whose
// Fullscreen API is switched off.
export function launchEngine(name, desktop, {withoutFullscreen = false} = {}) {
  if (name === 'webkit') {
    return WebKitEngine.launch(desktop, withoutFullscreen ? ['--enable-fullscreen=false'] : []);
  }
  if (!ENGINES.includes(name)) {
    throw new Error(`no engine '${name}'; the engines are ${ENGINES.join(', ')}`);
  }
  return PuppeteerEngine.launch(name, desktop);
}
