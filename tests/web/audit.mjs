// Lighthouse's audit of the page, as a reviewer of browser games would run
// it: the desktop and the mobile preset, with Lighthouse's own simulated
// network and processor, in Debian's Chromium. Shared by the audit test,
// which holds each category to its goal, and by the benchmark, which
// reports the scores.
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';

export const PRESETS = {desktop: desktopConfig, mobile: undefined};

// The score (0 to 100) each category must keep.
export const GOALS = {
  'accessibility': 100,
  'best-practices': 100,
  'seo': 100,
};

const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];

// Audits the page at `url` in `browser` (puppeteer's) with `preset`:
// {scores: {category: 0..100}, failing: {category: [the failed audits'
// titles]}}.
export async function audit(browser, url, preset) {
  const port = Number(new URL(browser.wsEndpoint()).port);
  const result = await lighthouse(url, {port, output: 'json', logLevel: 'error', onlyCategories: CATEGORIES},
                                   PRESETS[preset]);
  const {categories, audits} = result.lhr;
  const scores = {};
  const failing = {};
  for (const id of CATEGORIES) {
    scores[id] = Math.round(categories[id].score * 100);
    failing[id] = categories[id].auditRefs
      .filter((ref) => ref.weight > 0 && audits[ref.id].score !== null && audits[ref.id].score < 1)
      .map((ref) => `${audits[ref.id].title} (${audits[ref.id].displayValue ?? audits[ref.id].score})`);
  }
  return {scores, failing};
}
