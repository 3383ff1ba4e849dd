// The web build's figures: the size of each file of the site, plain and as
// the build compressed it (gzip and Brotli, what a web host sends), and of
// the whole site; the time from the page's start to its start screen, loaded
// from 127.0.0.1, and from the player's first key to the game's first frame;
// the game's steps a second in headless Chromium; its pace in busy play on a
// processor slowed 1, 4 and 6 times (the DevTools Protocol's CPU throttling,
// a slow phone's), side by side, with the functions that take the time on
// the slowest; and Lighthouse's scores on the desktop and the mobile preset.
//
//   ZARKOVANE_WEB_SITE=build-web/site [ZARKOVANE_WEB_PROFILE_SITE=<a build
//     with function names>/site] node tests/web/bench.mjs [loads]
//
// (`./build.sh web-bench` builds the page, and the same with function names,
// and runs this.)
import {readdirSync, readFileSync, statSync} from 'node:fs';
import {join, relative} from 'node:path';

import {serve} from '../../platform/web/serve.mjs';
import {audit, benchmarkIndex, GOALS, PRESETS} from './audit.mjs';
import {measureBusyPlay, measurePace} from './pace.mjs';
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

  // Busy play on a processor slowed 1, 4 and 6 times: 20 s each, in two
  // halves, slowest last and then first, so that a machine busier in one
  // half than in the other weighs on every rate alike.
  const RATES = [1, 4, 6];
  const BUSY_SECONDS = 20;
  console.log(`busy play, ${BUSY_SECONDS} s at each slowdown; Lighthouse's benchmark index of this machine ` +
              `${(await benchmarkIndex(browser)).toFixed(0)} (some 2,000 on a quiet one of its class)`);
  const halves = {};
  for (const rate of [...RATES, ...[...RATES].reverse()]) {
    const {page, log} = await openGame(browser, site.origin);
    await waitForGame(page, log);
    (halves[rate] ??= []).push(await measureBusyPlay(page, {rate, seconds: BUSY_SECONDS / 2}));
    await page.close();
  }
  // Each figure from the two halves: their mean, their sum or their largest.
  const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
  const sum = (values) => values.reduce((a, b) => a + b, 0);
  const ROWS = [
    ['steps a second', 'stepsPerSecond', mean, (v) => v.toFixed(1)],
    ['frames a second', 'framesPerSecond', mean, (v) => v.toFixed(1)],
    ['main thread busy', 'mainThreadShare', mean, (v) => `${(100 * v).toFixed(0)} %`],
    [`long tasks in ${BUSY_SECONDS} s`, 'longTasks', sum, (v) => v.toFixed(0)],
    ['longest task', 'longestTaskMs', (values) => Math.max(...values), (v) => `${v.toFixed(0)} ms`],
  ];
  const column = (text) => String(text).padStart(12);
  console.log(''.padEnd(22) + RATES.map((rate) => column(`${rate}x`)).join('') +
              RATES.slice(1).map((rate) => column(`${rate}x / 1x`)).join(''));
  for (const [label, key, combine, shown] of ROWS) {
    const values = RATES.map((rate) => combine(halves[rate].map((half) => half[key])));
    const ratios = values.slice(1).map((value) => values[0] > 0 ? (value / values[0]).toFixed(2) : '-');
    console.log(label.padEnd(22) + values.map((value) => column(shown(value))).join('') +
                ratios.map(column).join(''));
  }

  // Where the time goes on the slowest, in a build whose functions keep their
  // names.
  const profileSite = process.env.ZARKOVANE_WEB_PROFILE_SITE;
  if (profileSite) {
    const named = await serve(profileSite, 0);
    try {
      const rate = RATES[RATES.length - 1];
      const {page, log} = await openGame(browser, `http://127.0.0.1:${named.address().port}`);
      await waitForGame(page, log);
      const {functions, stepsPerSecond} = await measureBusyPlay(page, {rate, seconds: BUSY_SECONDS, profile: true});
      await page.close();
      console.log(`the functions that took the most time by themselves at ${rate}x ` +
                  `(${stepsPerSecond.toFixed(1)} steps a second), share of the profile:`);
      for (const {name, share} of functions) {
        console.log(`  ${(100 * share).toFixed(1).padStart(5)} %  ${name}`);
      }
    } finally {
      named.close();
    }
  }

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
