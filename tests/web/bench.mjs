// The web build's figures: the size of each file of the site, plain and as
// the build compressed it (gzip and Brotli, what a web host sends), and of
// the whole site; the time from the page's start to its start screen, loaded
// from 127.0.0.1, and from the player's first key to the game's first frame;
// the game's steps a second in headless Chromium; and Lighthouse's scores on
// the desktop and the mobile preset.
//
//   ZARKOVANE_WEB_SITE=build-web/site node tests/web/bench.mjs [loads]
//
// (`./build.sh web-bench` builds the page and runs this.)
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join, relative} from 'node:path';

import {audit, GOALS, PRESETS} from './audit.mjs';
import {measurePace} from './pace.mjs';
import {inPage, launchBrowser, openGame, SITE, startServer, waitForGame, waitUntil} from './support.mjs';

const loads = Number(process.argv[2] || 5);
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];
const kilobytes = (bytes) => `${(bytes / 1000).toFixed(1)} KB`;

// The site's files (not their compressed twins), the licence texts aside:
// what a player's browser may download.
function siteFiles(folder) {
  return readdirSync(folder, {recursive: true})
    .filter((name) => statSync(join(folder, name)).isFile() && !/\.(br|gz)$/.test(name))
    .filter((name) => !name.startsWith('licenses') && name !== 'LICENSE.txt')
    .map((name) => relative(folder, join(folder, name)));
}

// A file's size as sent: its twin's where the build wrote one.
function sent(file, suffix) {
  try {
    return statSync(join(SITE, file + suffix)).size;
  } catch {
    return statSync(join(SITE, file)).size;
  }
}

const totals = {plain: 0, gzip: 0, brotli: 0};
const rows = siteFiles(SITE).map((file) => {
  const row = {file, plain: readFileSync(join(SITE, file)).length, gzip: sent(file, '.gz'), brotli: sent(file, '.br')};
  for (const key of Object.keys(totals)) {
    totals[key] += row[key];
  }
  return row;
}).sort((a, b) => b.plain - a.plain);
console.log(`${'file'.padEnd(22)} ${'plain'.padStart(10)} ${'gzip'.padStart(10)} ${'brotli'.padStart(10)}`);
for (const {file, plain, gzip, brotli} of [...rows, {file: 'the whole site', ...totals}]) {
  console.log(`${file.padEnd(22)} ${kilobytes(plain).padStart(10)} ${kilobytes(gzip).padStart(10)} ` +
              `${kilobytes(brotli).padStart(10)}`);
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
  await page.close();

  for (const preset of Object.keys(PRESETS)) {
    const {scores, failing, metrics, processor} = await audit(browser, site.origin + '/', preset);
    console.log(`Lighthouse, ${preset.padEnd(7)} ` + Object.entries(scores).map(([category, score]) =>
      `${category} ${score} (goal ${GOALS[category]})`).join(', '));
    console.log('  ' + Object.entries(metrics).map(([metric, value]) => `${metric} ${value}`).join(', '));
    console.log(`  benchmark index ${processor.benchmarkIndex}, so the processor simulated ` +
                `${processor.cpuSlowdownMultiplier.toFixed(2)} times slower than this one`);
    for (const [category, failed] of Object.entries(failing)) {
      if (failed.length > 0) {
        console.log(`  ${category}: ${failed.join('; ')}`);
      }
    }
  }
} finally {
  await browser.close();
  site.server.close();
}
