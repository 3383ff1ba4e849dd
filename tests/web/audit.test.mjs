// The page as Lighthouse audits it, on the desktop and the mobile preset:
// each category at or above its goal, but for Performance, a measure of
// speed that the benchmark reports (./build.sh web-bench).
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {audit, GOALS, PRESETS, TIMED} from './audit.mjs';
import {browserSession} from './support.mjs';

describe('Lighthouse\'s audit of the page', () => {
  const session = browserSession();

  for (const preset of Object.keys(PRESETS)) {
    it(`meets every goal on the ${preset} preset`, async () => {
      const {scores, failing, processor} = await audit(session.browser, session.site.origin + '/', preset);
      for (const [category, goal] of Object.entries(GOALS).filter(([category]) => !TIMED.includes(category))) {
        assert.ok(scores[category] >= goal,
                  `${category}: ${scores[category]}, under ${goal}; failed: ${failing[category].join('; ')} ` +
                  `(benchmark index ${processor.benchmarkIndex}, ` +
                  `processor ${processor.cpuSlowdownMultiplier.toFixed(2)} times slower)`);
      }
    });
  }
});
