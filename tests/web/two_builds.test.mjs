// Two builds never mixed in one game: a file lost from the copy kept on the
// device is never taken from the host's newer build (the page plays that
// build whole instead), and a page opened in a second tab during an update
// plays the kept build whole while the first tab's game goes on.
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {buildOf, keptCopy, keptSession, rebuild, visitUntilBuild, waitForBuild, waitForNote} from './site_copy.mjs';
import {hold, inPage, SHIP_ROW, waitForGame, waitForScreen} from './support.mjs';

describe('two builds of the site', () => {
  const session = keptSession();

  it('never fill a file lost from the copy with the host\'s newer one', async () => {
    rebuild(session.game, 'two');
    await inPage(session.look, keptCopy, 'missing', 'page.js');
    // The build of the page and of its script at every load of the visit
    // (the page loads again where a new build takes over).
    const loads = [];
    const {page, log} = await session.open({before: async (p) => {
      await p.exposeFunction('__loaded', (build) => loads.push(build));
      await p.evaluateOnNewDocument(() => document.addEventListener('DOMContentLoaded', () => window.__loaded({
        page: document.querySelector('meta[name="build"]')?.content ?? 'one', script: window.__build ?? 'one'})));
    }});
    await waitForBuild(page, 'two');
    await waitForGame(page, log);
    assert.ok(loads.length > 0 && loads.every((build) => build.page === build.script), JSON.stringify(loads));
    assert.deepEqual(await buildOf(page), {page: 'two', script: 'two'});
    await waitForNote(log, 'Zarkovane: the copy kept for offline play was dropped, for page.js is missing from ' +
      'the copy kept on this device');
    assert.deepEqual(log.errors, []);
  });

  it('play the kept one in a second tab during an update, while the first tab\'s game goes on', async () => {
    await visitUntilBuild(session, 'two');
    const playing = await session.open();
    await waitForGame(playing.page, playing.log);
    await inPage(playing.page, () => {
      window.__stays = true;
    });
    rebuild(session.game, 'three');
    const second = await session.open();
    await waitForGame(second.page, second.log);
    assert.deepEqual(await buildOf(second.page), {page: 'two', script: 'two'});
    await hold(playing.page, 'ArrowLeft', () =>
      waitForScreen(playing.page, 'the ship at the left edge', (shown) => shown.shipCenter(SHIP_ROW) <= 30));
    assert.equal(await inPage(playing.page, () => window.__stays), true, 'the first tab was not reloaded');
    assert.deepEqual(await buildOf(playing.page), {page: 'two', script: 'two'});
    assert.deepEqual([...playing.log.errors, ...second.log.errors], []);
    await playing.page.close();
    await second.page.close();
    await visitUntilBuild(session, 'three');
  });
});
