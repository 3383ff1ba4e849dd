// One file of the site downloaded whole, with a bound on every wait: where
// nothing new comes for `stallMs` (no answer from the host, or no byte of
// the body), the download is given up. Shared by the page (page.js, for the
// game's files) and its service worker (for the copy it keeps), so that both
// say the same things in the same words:
//
//   const {response, bytes} = await zarkovaneDownload(file, {stallMs, url, onProgress, signal, init});
//
// `url` is where the file is fetched from (by default its name), `init` the
// fetch's own options, and `onProgress(loaded)` is called as bytes come in.
// Resolves to the response and its body (a Uint8Array, decoded as the
// browser decodes it); rejects with an Error whose message names the file
// and what became of it, for a player to read. `signal` aborts it from
// outside (then it rejects with that AbortError).
//
// zarkovaneSha256(bytes) resolves to the bytes' SHA-256 in hex, or to null
// where the browser offers no digest (a page not served over HTTPS or from
// this machine).
'use strict';

(function () {
  self.zarkovaneDownload = async function (file, {stallMs, url = file, onProgress = () => {}, signal = null, init = {}}) {
    const stop = new AbortController();
    let stalled = false;
    let timer = null;
    const watch = () => {
      clearTimeout(timer);
      timer = setTimeout(() => {
        stalled = true;
        stop.abort();
      }, stallMs);
    };
    const fromOutside = () => stop.abort();
    signal?.addEventListener('abort', fromOutside);
    // What became of the download, once it failed.
    const reason = (otherwise) => {
      if (signal?.aborted) {
        return signal.reason;
      }
      return new Error(stalled ? `${file} stopped arriving: nothing came for ${stallMs / 1000} s` : otherwise);
    };
    try {
      watch();
      let response;
      try {
        response = await fetch(url, {...init, signal: stop.signal});
      } catch {
        throw reason(`${file} could not be downloaded`);
      }
      if (!response.ok) {
        throw reason(`${file} could not be downloaded (${`${response.status} ${response.statusText}`.trim()})`);
      }
      // A length announced for the file itself (not for a compressed copy)
      // must be met.
      const announced = Number(response.headers.get('Content-Length')) || 0;
      const encoding = response.headers.get('Content-Encoding');
      const exact = !encoding || encoding === 'identity' ? announced : 0;
      const chunks = [];
      let loaded = 0;
      try {
        const reader = response.body.getReader();
        for (;;) {
          watch();
          const {done, value} = await reader.read();
          if (done) {
            break;
          }
          chunks.push(value);
          loaded += value.length;
          onProgress(loaded);
        }
      } catch {
        throw reason(`${file} was cut short`);
      }
      if (exact && loaded !== exact) {
        throw reason(`${file} was cut short`);
      }
      const bytes = new Uint8Array(loaded);
      let offset = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, offset);
        offset += chunk.length;
      }
      return {response, bytes};
    } finally {
      clearTimeout(timer);
      signal?.removeEventListener('abort', fromOutside);
    }
  };

  self.zarkovaneSha256 = async function (bytes) {
    if (!self.crypto?.subtle) {
      return null;
    }
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
    return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
  };
})();
