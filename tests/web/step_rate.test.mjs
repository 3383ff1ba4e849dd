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

it('takes 55 to 65 steps a second', async () => {
  const {page, log} = await session.open();
  await waitForGame(page, log);
  const pace = await measurePace(page);
  const report = `${pace.rate.toFixed(1)} steps a second over ${pace.seconds.toFixed(1)} s of ` +
    JSON.stringify(pace.readings);
  assert.ok(pace.seconds >= 1.5, report);
  assert.ok(pace.rate >= 55 && pace.rate <= 65, report);
});
