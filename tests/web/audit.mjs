// Lighthouse's audit of the page, as a reviewer of browser games would run
// it: the desktop and the mobile preset, with Lighthouse's own simulated
// network and processor, in Debian's Chromium. Shared by the audit test,
// which holds each category to its goal, and by the benchmark, which
// reports the scores.
import lighthouse from 'lighthouse';
import {throttling} from 'lighthouse/core/config/constants.js';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import {pageFunctions} from 'lighthouse/core/lib/page-functions.js';

// Each preset's configuration and its simulated network and processor.
export const PRESETS = {
  desktop: {config: desktopConfig, throttling: throttling.desktopDense4G},
  mobile: {config: undefined, throttling: throttling.mobileSlow4G},
};

// The score (0 to 100) each category must keep.
export const GOALS = {
  'performance': 90,
  'accessibility': 100,
  'best-practices': 100,
  'seo': 100,
};

const CATEGORIES = Object.keys(GOALS);

// The categories whose score rests on how fast this machine ran the page:
// measured and held to their goal by the benchmark (./build.sh web-bench),
// never by a test, which a busy machine would fail.
export const TIMED = ['performance'];

// Lighthouse simulates its presets' phone or computer by scaling the
// processor time the page took here (4 times for the phone, once for the
// computer), on a machine of the class it expects: a benchmark index of
// about 2,000 (it warns below 1,000, "at least ~2x weaker"). A machine slowed
// by other work would hand its own slowness on to the page, so the scale is
// cut in proportion to the index Lighthouse's own benchmark gives just before
// each audit, and never raised: the same phone or computer is simulated
// however busy the machine is. The network's simulation depends on nothing
// measured.
const EXPECTED_BENCHMARK_INDEX = 2000;

export async function benchmarkIndex(browser) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(pageFunctions.computeBenchmarkIndex);
  } finally {
    await page.close();
  }
}

// The load metrics that make up the Performance score, as Lighthouse shows
// them.
const METRICS = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
                 'cumulative-layout-shift', 'speed-index'];

// Audits the page at `url` in `browser` (puppeteer's) with `preset`:
// {scores: {category: 0..100}, failing: {category: [the failed audits'
// titles]}, metrics: {title: value shown}, processor: {benchmarkIndex,
// cpuSlowdownMultiplier}}.
export async function audit(browser, url, preset) {
  const {config, throttling: simulated} = PRESETS[preset];
  const index = await benchmarkIndex(browser);
  const cpuSlowdownMultiplier = simulated.cpuSlowdownMultiplier * Math.min(1, index / EXPECTED_BENCHMARK_INDEX);
  const port = Number(new URL(browser.wsEndpoint()).port);
  const result = await lighthouse(url, {
    port, output: 'json', logLevel: 'error', onlyCategories: CATEGORIES,
    throttlingMethod: 'simulate', throttling: {...simulated, cpuSlowdownMultiplier},
  }, config);
  const {categories, audits} = result.lhr;
  const scores = {};
  const failing = {};
  for (const id of CATEGORIES) {
    scores[id] = Math.round(categories[id].score * 100);
    failing[id] = categories[id].auditRefs
      .filter((ref) => ref.weight > 0 && audits[ref.id].score !== null && audits[ref.id].score < 1)
      .map((ref) => `${audits[ref.id].title} (${audits[ref.id].displayValue ?? audits[ref.id].score})`);
  }
  const metrics = Object.fromEntries(METRICS.map((id) => [audits[id].title, audits[id].displayValue]));
  return {scores, failing, metrics, processor: {benchmarkIndex: index, cpuSlowdownMultiplier}};
}
