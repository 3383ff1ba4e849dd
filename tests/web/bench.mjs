// The web build's figures: the size of each file the page loads (and
// gzipped, as a web host would serve it), the time from the page's start to
// its start screen, loaded from 127.0.0.1, the time from the player's first
// key to the game's first frame, and the game's steps a second in headless
// Chromium.
//
//   ZARKOVANE_WEB_SITE=build-web/site node tests/web/bench.mjs [loads]
//
// (`./build.sh web-bench` builds the page and runs this.)
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';

import {measurePace} from './pace.mjs';
import {inPage, launchBrowser, openGame, SITE, startServer, waitForGame, waitUntil} from './support.mjs';

const loads = Number(process.argv[2] || 5);
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const kilobytes = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;

for (const file of ['zarkovane.wasm', 'zarkovane.js', 'zarkovane.data', 'index.html', 'page.js']) {
  const bytes = readFileSync(join(SITE, file));
  console.log(`${file.padEnd(16)} ${kilobytes(bytes.length).padStart(9)}, gzipped ${kilobytes(gzipSync(bytes, {level: 9}).length)}`);
}

const browser = await launchBrowser();
const site = await startServer();
try {
  // The start screen shows once the files are in, counted from the start of
  // the page's navigation; the first frame is the game's first animation
  // frame, counted from the key that starts it.
  const ready = [];
  const firstFrames = [];
  for (let i = 0; i < loads; ++i) {
    const {page, log} = await openGame(browser, site.origin);
    await waitForGame(page, log);
    const {states, startInput, firstFrame} = await waitUntil('the first frame', () => inPage(page, () =>
      window.__probe.firstFrame === null ? null : window.__probe));
    ready.push(states.ready);
    firstFrames.push(firstFrame - startInput);
    await page.close();
  }
  const spread = (values) => `(median of ${loads} loads, ${Math.min(...values).toFixed(0)} to ` +
                             `${Math.max(...values).toFixed(0)} ms)`;
  console.log(`start screen     ${median(ready).toFixed(0)} ms after the page's start ${spread(ready)}`);
  console.log(`first frame      ${median(firstFrames).toFixed(0)} ms after the first key ${spread(firstFrames)}`);

  const {page, log} = await openGame(browser, site.origin);
  await waitForGame(page, log);
  const pace = await measurePace(page);
  console.log(`pace             ${pace.rate.toFixed(1)} steps a second over ${pace.seconds.toFixed(1)} s ` +
              `of frames on time; ${pace.overall.toFixed(1)} over the whole first wave`);
} finally {
  await browser.close();
  site.server.close();
}
