// The game takes about 60 steps a second in the browser, whatever rate the
// browser draws at (see pace.mjs for how the steps are read off the screen).
import assert from 'node:assert/strict';
import {it} from 'node:test';

import {measurePace, stepsForBottom} from './pace.mjs';
import {browserSession, waitForGame} from './support.mjs';

const session = browserSession();

it('reads the steps off the wave as it flies in', () => {
  assert.equal(stepsForBottom(-1), null, 'nothing in sight yet');
  assert.equal(stepsForBottom(39 - 50 + 2 * 10), 10, 'row 1, ten steps in');
  assert.equal(stepsForBottom(39), 25, 'row 1, half way');
  assert.equal(stepsForBottom(89), null, 'row 1 has landed and is the lowest');
  assert.equal(stepsForBottom(90), 75.5, 'row 2 passing row 1');
  assert.equal(stepsForBottom(39 - 200 + 2 * 180), 180, 'row 4 on its way');
  assert.equal(stepsForBottom(239), null, 'row 4 has landed');
  assert.equal(stepsForBottom(250), null, 'row 5');
});

// A busy machine's browser is often late, which leaves few stretches between
// late frames to measure: first waves are played, each in a page of its own,
// until 1.5 s of such stretches are measured (or five minutes have passed).
it('takes 55 to 65 steps a second', async () => {
  const deadline = Date.now() + 300_000;
  let steps = 0;
  let seconds = 0;
  const waves = [];
  while (seconds < 1.5 && Date.now() < deadline) {
    const {page, log} = await session.open();
    await waitForGame(page, log);
    const pace = await measurePace(page);
    await page.close();
    steps += pace.steps;
    seconds += pace.seconds;
    waves.push(`${pace.steps} steps over ${pace.seconds.toFixed(2)} s of ${JSON.stringify(pace.readings)}`);
  }
  const report = `${(steps / seconds).toFixed(1)} steps a second over ${seconds.toFixed(1)} s, from ` +
    waves.join('; ');
  assert.ok(seconds >= 1.5, report);
  assert.ok(steps / seconds >= 55 && steps / seconds <= 65, report);
});
