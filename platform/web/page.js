// The page around the game: it checks that the browser can run it, loads it
// with a progress bar, hands it the options from the address, keeps the page
// from scrolling under the player's keys, and says plainly what went wrong or
// that the game has ended.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const status = document.getElementById('status');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const again = document.getElementById('again');

  const GAME_SCRIPT = 'zarkovane.js';
  const GAME_WASM = 'zarkovane.wasm';

  // Keys the game uses that would otherwise scroll the page or move the
  // browser's focus.
  const GAME_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', ' ', 'Tab']);

  let state = 'loading';  // then 'running', and at last 'ended'
  let lastError = '';     // the game's last line on standard error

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
    state = 'ended';
    leaveFullscreen();
    showStatus(text, buttonLabel);
  }

  // Anything that keeps the game from loading or running ends here.
  function fail(what) {
    finish((state === 'loading' ? 'The game could not be loaded: ' : 'The game stopped: ') + what + '.',
           'Try again');
  }

  function leaveFullscreen() {
    if (document.fullscreenElement && document.exitFullscreen) {
      document.exitFullscreen().catch(() => {});
    }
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

  // The game's code, fetched here rather than by the loader so that its
  // download shows on the progress bar too.
  async function fetchWithProgress(url) {
    const response = await fetch(url);
    if (!response.ok) {
      throw new Error(url + ': ' + response.status + ' ' + response.statusText);
    }
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || !total) {
      return response.arrayBuffer();
    }
    const reader = response.body.getReader();
    const bytes = new Uint8Array(total);
    let loaded = 0;
    for (;;) {
      const {done, value} = await reader.read();
      if (done) {
        break;
      }
      if (loaded + value.length > total) {
        throw new Error(url + ': longer than announced');
      }
      bytes.set(value, loaded);
      loaded += value.length;
      showProgress(url, loaded, total);
    }
    if (loaded !== total) {
      throw new Error(url + ': cut short');
    }
    return bytes.buffer;
  }

  function start() {
    if (typeof WebAssembly !== 'object') {
      finish('Zarkovane needs a browser that runs WebAssembly.', null);
      return;
    }
    if (!hasWebGL()) {
      finish('Zarkovane needs a browser with WebGL switched on.', null);
      return;
    }

    // A load that fails outside the loader's own checks (the data file's
    // download, say) surfaces here as an uncaught error.
    window.addEventListener('error', (event) => fail(event.message || 'a file is missing or damaged'));
    window.addEventListener('unhandledrejection', (event) => fail(String(event.reason)));

    window.addEventListener('keydown', (event) => {
      if (state === 'running' && GAME_KEYS.has(event.key)) {
        event.preventDefault();
      }
    });

    window.Module = {
      canvas,
      arguments: optionsFromAddress(location.search),
      print: (line) => console.log(line),
      printErr: (line) => {
        lastError = line;
        console.error(line);
      },
      // The loader reports the data file's download in these words.
      setStatus: (text) => {
        const counts = /\((\d+)\/(\d+)\)/.exec(text || '');
        if (counts) {
          showProgress('data', Number(counts[1]), Number(counts[2]));
        }
      },
      instantiateWasm: (imports, done) => {
        fetchWithProgress(GAME_WASM)
          .then((bytes) => WebAssembly.instantiate(bytes, imports))
          .then((result) => done(result.instance, result.module))
          .catch((error) => fail(error.message));
        return {};
      },
      onRuntimeInitialized: () => {
        if (state !== 'loading') {
          return;
        }
        state = 'running';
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

    const script = document.createElement('script');
    script.src = GAME_SCRIPT;
    script.onerror = () => fail(GAME_SCRIPT + ' is missing');
    document.body.appendChild(script);
  }

  start();
})();
