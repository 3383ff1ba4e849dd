// The page around the game: it checks that the browser can run it, downloads
// it with a progress bar, waits on a start screen for the player's first key,
// click or tap, hands the game the options from the address, keeps the page
// from scrolling under the player's keys, says plainly what went wrong or that
// the game has ended, starts new games from the files in hand, and keeps the
// game through a lost graphics context where it can.
//
// It takes over from the page's watchdog (in index.html), which says whatever
// goes wrong before this script runs: where it has spoken, this script does
// nothing, and what it sees go wrong later is said here, through fail().
// Every wait on the host is bounded by the watchdog's `zarkovaneLoad.stallMs`
// (download.js).
'use strict';

(function () {
  const load = window.zarkovaneLoad;
  if (load.failed) {
    return;
  }
  load.started = true;
  load.fail = (what) => fail(what);

  let canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const again = document.getElementById('again');
  const startScreen = document.getElementById('start');
  const startButton = document.getElementById('play');
  const startNote = document.getElementById('start-note');
  const notice = document.getElementById('notice');

  // The game's files, as the build names them.
  const GAME_SCRIPT = 'zarkovane.js';
  const GAME_CODE = 'zarkovane.wasm';
  const GAME_DATA = 'zarkovane.data';
  // What the game's script defines: a function that makes a fresh instance
  // of the game's code.
  const GAME_FACTORY = 'createZarkovane';

  // Keys the game uses that would otherwise scroll the page or move the
  // browser's focus.
  const GAME_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', ' ', 'Tab']);

  let state = 'loading';  // then 'ready' (the start screen), 'running', and at last 'ended'
  let lastError = '';     // the game's last line on standard error
  let gameFiles = null;   // the game's code (compiled) and data, once in hand
  let onAgain = () => location.reload();  // what the status's button does

  // The state shows on the page's body too, for its style and its tests.
  function enter(next) {
    state = next;
    document.body.dataset.state = next;
  }

  // The page's word, on the start screen in the prompt's place.
  function showStatus(text, buttonLabel) {
    canvas.hidden = true;
    progress.hidden = true;
    startButton.hidden = true;
    startNote.hidden = true;
    status.hidden = false;
    startScreen.hidden = false;
    message.textContent = text;
    again.hidden = !buttonLabel;
    if (buttonLabel) {
      again.textContent = buttonLabel;
      again.focus();
    }
  }

  function leaveFullscreen() {
    if (document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(() => {});
    }
  }

  // The page's last word on a game: once it has ended or failed, nothing
  // after it changes what the player reads, until the player's button
  // (`action`, by default a new load of the page) starts another.
  function finish(text, buttonLabel, action = () => location.reload()) {
    if (state === 'ended') {
      return;
    }
    enter('ended');
    leaveFullscreen();
    notice.hidden = true;
    onAgain = action;
    showStatus(text, buttonLabel);
  }

  // Anything that keeps the game from loading or running ends here.
  function fail(what) {
    finish((state === 'loading' ? 'The game could not be loaded: ' : 'The game stopped: ') + what + '.',
           'Try again');
  }

  again.addEventListener('click', () => onAgain());

  // ?width=1024&height=768&fullscreen becomes the game's command line, which
  // reads and limits the values exactly as on the desktop. Fullscreen is on
  // for the bare name and any value but these (the last one named counts).
  const FULLSCREEN_OFF = new Set(['0', 'false', 'no']);
  function optionsFromAddress(search) {
    const args = [];
    let fullscreen = false;
    for (const [name, value] of new URLSearchParams(search)) {
      if (name === 'width' || name === 'height') {
        args.push('--' + name, value);
      } else if (name === 'fullscreen') {
        fullscreen = !FULLSCREEN_OFF.has(value.trim().toLowerCase());
      }
    }
    if (fullscreen) {
      args.push('--fullscreen');
    }
    return args;
  }

  function hasWebGL() {
    const probe = document.createElement('canvas');
    const gl = probe.getContext('webgl2') || probe.getContext('webgl');
    if (!gl) {
      return false;
    }
    const loser = gl.getExtension('WEBGL_lose_context');
    if (loser) {
      loser.loseContext();
    }
    return true;
  }

  // The game's files as the build wrote them, listed in the page with the
  // size and SHA-256 of each (stamp_page.mjs), so that a file cut short,
  // damaged, or of another build is named and never run.
  function builtFiles() {
    try {
      return JSON.parse(document.getElementById('game-files').textContent);
    } catch {
      return {};
    }
  }
  const built = builtFiles();

  // Bytes loaded and expected per file, for the one progress bar.
  const downloads = {};
  function showProgress(file, loaded, total) {
    downloads[file] = {loaded, total};
    let sumLoaded = 0;
    let sumTotal = 0;
    for (const entry of Object.values(downloads)) {
      sumLoaded += entry.loaded;
      sumTotal += entry.total;
    }
    if (sumTotal > 0) {
      progress.value = Math.min(1, sumLoaded / sumTotal);
    }
  }

  const count = (n) => n.toLocaleString('en-US');

  // A whole game file, its progress shown as it comes in, checked against the
  // page's list; rejects with a reason a player can read. Where the browser
  // offers no digest (a page not served over HTTPS or from this machine),
  // its size alone is checked.
  async function download(file, signal) {
    const expected = built[file];
    if (!expected) {
      throw new Error(`index.html does not list ${file}`);
    }
    const {bytes} = await zarkovaneDownload(file, {stallMs: load.stallMs, signal,
      onProgress: (loaded) => showProgress(file, loaded, Math.max(expected.size, loaded))});
    if (bytes.length !== expected.size) {
      throw new Error(`${file} was cut short, or belongs to another version of the game ` +
        `(${count(bytes.length)} bytes, not ${count(expected.size)})`);
    }
    const digest = await zarkovaneSha256(bytes);
    if (digest !== null && digest !== expected.sha256) {
      throw new Error(`${file} is damaged, or belongs to another version of the game`);
    }
    return bytes.buffer;
  }

  // The game's script, run from the bytes downloaded with the code and the
  // data. It only defines the factory of the game's instances; nothing of the
  // game runs yet.
  function loadGameScript(script) {
    return new Promise((loaded, failed) => {
      const element = document.createElement('script');
      element.src = URL.createObjectURL(new Blob([script], {type: 'text/javascript'}));
      element.onload = () => {
        URL.revokeObjectURL(element.src);
        loaded();
      };
      element.onerror = () => failed(new Error(`${GAME_SCRIPT} could not be run`));
      document.body.appendChild(element);
    });
  }

  // A fresh instance of the game, made ready to run from the code (compiled)
  // and the data in hand: its files unpacked, its main not yet called.
  // Resolves to the instance; whatever goes wrong is said by fail().
  function prepareGame({code, data}) {
    const instance = {
      canvas,
      // The game's main runs at the player's first key, click or tap.
      noInitialRun: true,
      print: (line) => console.log(line),
      printErr: (line) => {
        lastError = line;
        console.error(line);
      },
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(code, imports)
          .then((made) => done(made, code))
          .catch(() => fail(`${GAME_CODE} is damaged`));
        return {};
      },
      // The loader takes the data from here instead of fetching it again.
      // Data of another size belongs to another build: nothing of the game
      // may run on it, so the loader is stopped where it asks.
      getPreloadedPackage: (name, size) => {
        if (data.byteLength !== size) {
          fail(`${GAME_DATA} does not belong to this version of the game`);
          throw new Error(`${GAME_DATA}: ${data.byteLength} bytes, not ${size}`);
        }
        return data;
      },
      onAbort: (what) => fail(String(what)),
      // Called by the game once it has ended, given up at start-up, or lost
      // its graphics for good.
      gameEnded: (played, graphicsLost) => {
        if (graphicsLost) {
          startAfresh(GRAPHICS_GONE);
        } else if (played) {
          finish('The game has ended.', 'Play again', playAgain);
        } else {
          finish('The game could not start' + (lastError ? ': ' + lastError : '.'), 'Try again');
        }
      },
      // Called by the game when its graphics are lost, and when they are back.
      graphicsShown: (shown) => showGraphicsNotice(!shown),
      // Called by the game after each animation frame it drew in
      // (sharp_picture.js).
      frameDrawn: (drawn) => window.showGameFrame?.(drawn),
    };
    return new Promise((ready) => {
      instance.onRuntimeInitialized = () => ready(instance);
      try {
        // The promise it returns fails only where fail() has spoken.
        window[GAME_FACTORY](instance).catch(() => {});
      } catch {
        // The same: the loader stopped on data of another build.
      }
    });
  }

  // --- The start screen -------------------------------------------------------

  // Keys that start the game: any key a player presses to play, but not the
  // browser's own (its shortcuts, function keys, Tab to move the focus) nor
  // Escape, to which browsers grant no sound or fullscreen.
  function isStartKey(event) {
    return !event.repeat && !event.ctrlKey && !event.altKey && !event.metaKey &&
      !/^(Escape|Tab|Shift|Control|Alt|AltGraph|Meta|OS|Fn|CapsLock|NumLock|ScrollLock|F\d+)$/.test(event.key);
  }

  // Shows the start screen over the game's place, and calls `play` at the
  // player's first key, click or tap. Until then the page does nothing at
  // all. That input only starts the game and never reaches it: a player who
  // presses "any key" means no move by it (a held Q would quit at once), and
  // the game begins with its intro, in which nothing is lost.
  function showStartScreen(play, note = '') {
    // Not once the page has said that something went wrong.
    if (state === 'ended') {
      return;
    }
    enter('ready');
    status.hidden = true;
    startNote.textContent = note;
    startNote.hidden = !note;
    startButton.hidden = false;
    startScreen.hidden = false;
    startButton.focus();
    const begin = (event) => {
      // Once the page has said that something went wrong, the prompt is gone.
      if (state !== 'ready') {
        return;
      }
      event.preventDefault();
      window.removeEventListener('keydown', onKey, true);
      startScreen.removeEventListener('click', begin);
      startScreen.hidden = true;
      play();
    };
    const onKey = (event) => {
      if (isStartKey(event)) {
        event.stopPropagation();
        begin(event);
      }
    };
    // A click comes after every other event of a press or tap, so none of
    // them reaches the game; assistive technology activates with a click too.
    startScreen.addEventListener('click', begin);
    window.addEventListener('keydown', onKey, true);
  }

  // The sound's context, made in the player's key, click or tap: browsers
  // let a page's sound play only from such a gesture, so the game's sound
  // plays from its first step. A resume the game's end cuts short means
  // nothing.
  function soundForGame() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      return undefined;
    }
    const context = new Context();
    context.resume().catch(() => {});
    return context;
  }

  // Runs a prepared instance's game, with the sound made in the player's
  // gesture handed to the game's audio.
  function play(instance, sound) {
    enter('running');
    startScreen.hidden = true;
    canvas.hidden = false;
    lastError = '';
    instance.SDL2 = {audioContext: sound};
    instance.callMain(optionsFromAddress(location.search));
  }

  // --- New games from the files in hand ---------------------------------------

  // Each new game draws on a canvas of its own: the last one's WebGL context
  // may be lost for good, and a fresh one starts from the browser's defaults.
  function newCanvas() {
    const fresh = document.createElement('canvas');
    fresh.id = canvas.id;
    fresh.hidden = true;
    canvas.replaceWith(fresh);
    canvas = fresh;
  }

  // "Play again": a fresh instance of the code and data in hand, so that
  // nothing is downloaded again (the network may be gone), started at once by
  // the player's click.
  function playAgain() {
    const sound = soundForGame();
    enter('loading');
    showStatus('Starting a new game…', null);
    newCanvas();
    prepareGame(gameFiles).then((instance) => play(instance, sound));
  }

  // The start screen again, for a new game, with a word on the last one.
  function startAfresh(note) {
    enter('loading');
    leaveFullscreen();
    showGraphicsNotice(false);
    newCanvas();
    prepareGame(gameFiles).then((instance) => showStartScreen(() => play(instance, soundForGame()), note));
  }

  // --- A lost graphics context ------------------------------------------------

  const GRAPHICS_GONE = 'The graphics were lost and did not come back, so that game is over.';

  // While the browser has taken the game's graphics away, the game waits and
  // the page says why. Outside fullscreen, where the word can be seen.
  function showGraphicsNotice(shown) {
    notice.hidden = !shown;
    if (shown) {
      leaveFullscreen();
    }
  }

  // Calls `then` once the page has first shown its text (the start screen's
  // name, controls and loading line), so that the game's downloads, and the
  // work of taking them in, never hold back what the player first sees.
  // At once where that paint cannot be awaited: a browser that does not
  // report it, or a hidden tab, which paints nothing until it is shown.
  function afterFirstPaint(then) {
    let observer = null;
    let called = false;
    const call = () => {
      if (!called) {
        called = true;
        observer?.disconnect();
        document.removeEventListener('visibilitychange', onHidden);
        then();
      }
    };
    const onHidden = () => {
      if (document.visibilityState === 'hidden') {
        call();
      }
    };
    if (document.visibilityState === 'hidden' || !window.PerformanceObserver ||
        !(PerformanceObserver.supportedEntryTypes || []).includes('paint')) {
      call();
      return;
    }
    observer = new PerformanceObserver((entries) => {
      if (entries.getEntriesByName('first-contentful-paint').length > 0) {
        call();
      }
    });
    observer.observe({type: 'paint', buffered: true});
    document.addEventListener('visibilitychange', onHidden);
  }

  function start() {
    enter('loading');
    if (typeof WebAssembly !== 'object') {
      finish('Zarkovane needs a browser that runs WebAssembly.', null);
      return;
    }

    // Whatever else goes wrong, while loading or in play, is said too.
    window.addEventListener('error', (event) => fail(event.message || 'an error in the page'));
    window.addEventListener('unhandledrejection', (event) => fail(String(event.reason)));

    window.addEventListener('keydown', (event) => {
      if (state === 'running' && GAME_KEYS.has(event.key)) {
        event.preventDefault();
      }
    });

    // After the first paint, and once the kept copy of the site is known to
    // be the newest (offline.js). The check for WebGL comes after the paint
    // too: it can take a second of a slow phone's time.
    afterFirstPaint(() => Promise.resolve(window.keptBuildChecked).then(() => {
      if (!hasWebGL()) {
        finish('Zarkovane needs a browser with WebGL switched on.', null);
        return;
      }
      // The three files at once, the bar counting all of them from the start;
      // the code is compiled as soon as it is in, while the rest may still be
      // coming. The first to fail stops the others.
      const files = [GAME_SCRIPT, GAME_CODE, GAME_DATA];
      files.forEach((file) => showProgress(file, 0, built[file]?.size ?? 0));
      const stop = new AbortController();
      const [script, code, data] = files.map((file) => download(file, stop.signal));
      const compiled = code.then((bytes) => WebAssembly.compile(bytes).catch(() => {
        throw new Error(`${GAME_CODE} is damaged`);
      }));
      Promise.all([script, compiled, data])
        .then(([scriptBytes, codeModule, dataBytes]) => {
          gameFiles = {code: codeModule, data: dataBytes};
          return loadGameScript(scriptBytes).then(() => prepareGame(gameFiles));
        })
        .then((instance) => showStartScreen(() => play(instance, soundForGame())))
        .catch((error) => {
          stop.abort();
          fail(error.message);
        });
    }));
  }

  start();
})();
