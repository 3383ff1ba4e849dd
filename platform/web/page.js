// The page around the game: it checks that the browser can run it, downloads
// it with a progress bar, hands it the options from the address, keeps the
// page from scrolling under the player's keys, and says plainly what went
// wrong or that the game has ended.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const again = document.getElementById('again');

  // The game's files, as the build names them.
  const GAME_SCRIPT = 'zarkovane.js';
  const GAME_CODE = 'zarkovane.wasm';
  const GAME_DATA = 'zarkovane.data';

  // Keys the game uses that would otherwise scroll the page or move the
  // browser's focus.
  const GAME_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', ' ', 'Tab']);

  let state = 'loading';  // then 'running', and at last 'ended'
  let lastError = '';     // the game's last line on standard error

  // The state shows on the page's body too, for its style and its tests.
  function enter(next) {
    state = next;
    document.body.dataset.state = next;
  }

  function showStatus(text, buttonLabel) {
    canvas.hidden = true;
    progress.hidden = true;
    status.hidden = false;
    message.textContent = text;
    again.hidden = !buttonLabel;
    if (buttonLabel) {
      again.textContent = buttonLabel;
      again.focus();
    }
  }

  // The page's last word: once the game has ended or failed, nothing after
  // it changes what the player reads.
  function finish(text, buttonLabel) {
    if (state === 'ended') {
      return;
    }
    enter('ended');
    if (document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(() => {});
    }
    showStatus(text, buttonLabel);
  }

  // Anything that keeps the game from loading or running ends here.
  function fail(what) {
    finish((state === 'loading' ? 'The game could not be loaded: ' : 'The game stopped: ') + what + '.',
           'Try again');
  }

  again.addEventListener('click', () => location.reload());

  // ?width=1024&height=768&fullscreen becomes the game's command line, which
  // reads and limits the values exactly as on the desktop.
  function optionsFromAddress(search) {
    const args = [];
    for (const [name, value] of new URLSearchParams(search)) {
      if (name === 'width' || name === 'height') {
        args.push('--' + name, value);
      } else if (name === 'fullscreen') {
        args.push('--fullscreen');
      }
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

  // A whole file, its progress shown as it comes in; rejects with a reason
  // a player can read. A server that compresses the file announces the
  // compressed length, which then serves for the progress bar only.
  async function download(file) {
    let response;
    try {
      response = await fetch(file);
    } catch {
      throw new Error(`${file} could not be downloaded`);
    }
    if (!response.ok) {
      throw new Error(`${file} could not be downloaded (${response.status} ${response.statusText})`.trim());
    }
    const announced = Number(response.headers.get('Content-Length')) || 0;
    const encoding = response.headers.get('Content-Encoding');
    const exact = !encoding || encoding === 'identity' ? announced : 0;
    const chunks = [];
    let loaded = 0;
    try {
      const reader = response.body.getReader();
      for (;;) {
        const {done, value} = await reader.read();
        if (done) {
          break;
        }
        chunks.push(value);
        loaded += value.length;
        showProgress(file, loaded, Math.max(announced, loaded));
      }
    } catch {
      throw new Error(`${file} was cut short`);
    }
    if (exact && loaded !== exact) {
      throw new Error(`${file} was cut short`);
    }
    const bytes = new Uint8Array(loaded);
    let offset = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, offset);
      offset += chunk.length;
    }
    return bytes.buffer;
  }

  // The game's script, run once it and the game's code and data are in hand.
  function runGame(script, code, data) {
    window.Module = {
      canvas,
      arguments: optionsFromAddress(location.search),
      print: (line) => console.log(line),
      printErr: (line) => {
        lastError = line;
        console.error(line);
      },
      instantiateWasm: (imports, done) => {
        WebAssembly.instantiate(code, imports)
          .then((instance) => done(instance, code))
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
      onRuntimeInitialized: () => {
        if (state !== 'loading') {
          return;
        }
        enter('running');
        status.hidden = true;
        canvas.hidden = false;
      },
      onAbort: (what) => fail(String(what)),
      // Called by the game once it has ended, or given up at start-up.
      gameEnded: (played) => {
        if (played) {
          finish('The game has ended.', 'Play again');
        } else {
          finish('The game could not start' + (lastError ? ': ' + lastError : '.'), 'Try again');
        }
      },
    };
    // The script as downloaded, run from memory.
    const element = document.createElement('script');
    element.src = URL.createObjectURL(new Blob([script], {type: 'text/javascript'}));
    element.onload = () => URL.revokeObjectURL(element.src);
    element.onerror = () => fail(`${GAME_SCRIPT} could not be run`);
    document.body.appendChild(element);
  }

  function start() {
    enter('loading');
    if (typeof WebAssembly !== 'object') {
      finish('Zarkovane needs a browser that runs WebAssembly.', null);
      return;
    }
    if (!hasWebGL()) {
      finish('Zarkovane needs a browser with WebGL switched on.', null);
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

    // The three files at once; the code is compiled as soon as it is in,
    // while the rest may still be coming.
    const code = download(GAME_CODE).then((bytes) => WebAssembly.compile(bytes).catch(() => {
      throw new Error(`${GAME_CODE} is damaged`);
    }));
    Promise.all([download(GAME_SCRIPT), code, download(GAME_DATA)])
      .then(([script, compiled, data]) => runGame(script, compiled, data))
      .catch((error) => fail(error.message));
  }

  start();
})();
