// A new version of the site that cannot be kept: a site caught half updated,
// or holding compressed copies of another build, is refused whole and said in
// the console, and a half-updated host costs later visits one conditional
// request; a storage quota too small is said once while the game plays
// online. (Two builds never mixed: two_builds.test.mjs.)
import assert from 'node:assert/strict';
import {readFileSync, rmSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {describe, it} from 'node:test';

import {faultyServer} from './faults.mjs';
import {
  buildOf, gameCaches, keptSession, rebuild, restamp, siteCopy, visitUntilBuild, waitForNote, watchRegisteredWorker,
  workerOutcome,
} from './site_copy.mjs';
import {launchBrowser, openGame, pageMessage, waitForGame, waitUntil} from './support.mjs';

describe('a new version of the site that cannot be kept', () => {
  const session = keptSession();
  const open = (options) => session.open(options);

  it('refuses a half-updated host once, then asks it only whether the file that did not match has changed',
    async () => {
      // The new page, its list and its worker beside the old zarkovane.js.
      const script = join(session.game, 'zarkovane.js');
      const old = ['', '.br', '.gz'].map((suffix) => readFileSync(script + suffix));
      writeFileSync(script, Buffer.concat([old[0], Buffer.from('\nwindow.__build = \'two\';\n')]));
      rebuild(session.game, 'two', ['zarkovane.js']);
      const two = ['', '.br', '.gz'].map((suffix) => readFileSync(script + suffix));
      const update = (files) => ['', '.br', '.gz'].forEach((suffix, i) => writeFileSync(script + suffix, files[i]));
      update(old);
      const refusal = 'Zarkovane: this version of the site was not kept for offline play: zarkovane.js does not ' +
        'match its list (the host holds files of two versions, or compressed copies of another); the game plays ' +
        'as before';
      let first;
      let second;
      try {
        first = await open();
        await waitForGame(first.page, first.log);
        assert.deepEqual(await buildOf(first.page), {page: 'one', script: 'one'});
        await waitForNote(first.log, refusal);
        await first.page.close();

        // The next visit: the worker's scripts, and one conditional request
        // for the file that did not match, answered 304; nothing downloaded
        // whole.
        session.site.asked.length = 0;
        second = await open();
        await waitForGame(second.page, second.log);
        await waitForNote(second.log, refusal);
        assert.deepEqual(await buildOf(second.page), {page: 'one', script: 'one'});
        const WORKER = ['/game/service_worker.js', '/game/download.js'];
        const asked = session.site.asked.filter((path) => path.startsWith('/game/') && !WORKER.includes(path));
        assert.ok(asked.length > 0 && asked.every((path) => path === '/game/zarkovane.js'), asked.join(', '));
        await second.page.close();
      } finally {
        // The host done updating.
        update(two);
      }
      assert.deepEqual([...first.log.errors, ...second.log.errors], []);
      // Now the new build is kept, and played.
      await visitUntilBuild(session, 'two');
    });

  it('refuses compressed copies left from another build, which a new visitor is told of', async () => {
    // Build three, but for zarkovane.js the host still holds two's compressed copies.
    const script = join(session.game, 'zarkovane.js');
    const stale = ['.br', '.gz'].map((suffix) => readFileSync(script + suffix));
    writeFileSync(script, `${readFileSync(script, 'utf8')}\nwindow.__build = 'three';\n`);
    rebuild(session.game, 'three', ['zarkovane.js']);
    ['.br', '.gz'].forEach((suffix, i) => writeFileSync(script + suffix, stale[i]));
    try {
      const returning = await open();
      await waitForGame(returning.page, returning.log);
      assert.deepEqual(await buildOf(returning.page), {page: 'two', script: 'two'});
      await waitForNote(returning.log,
        'Zarkovane: this version of the site was not kept for offline play: zarkovane.js does not match its list');
      assert.deepEqual(returning.log.errors, []);

      const newcomer = await open({offline: false});
      assert.match(await waitUntil('a message in place of the game', () => pageMessage(newcomer.page)),
        /^The game could not be loaded: zarkovane\.js was cut short, or belongs to another version of the game \(/);
    } finally {
      // The host set right.
      restamp(session.game, ['zarkovane.js']);
    }
  });
});

describe('a storage quota too small for the copy', () => {
  it('is said once in the console, and the game plays online', async () => {
    const browser = await launchBrowser();
    const root = siteCopy();
    const site = await faultyServer(root, {}, '/game/');
    try {
      const {page, log} = await openGame(browser, `${site.origin}/game`, {offline: true, before: async (p) => {
        await p.evaluateOnNewDocument(watchRegisteredWorker);
        const session = await p.createCDPSession();
        await session.send('Storage.overrideQuotaForOrigin', {origin: site.origin, quotaSize: 100_000});
      }});
      await waitForGame(page, log);
      assert.equal(await workerOutcome(page), 'redundant');
      const refusal = 'Zarkovane: no copy kept for offline play (the browser refused the storage';
      await waitForNote(log, refusal);
      assert.equal(log.notes.filter((note) => note.startsWith(refusal)).length, 1, log.notes.join('\n'));
      assert.deepEqual(await gameCaches(page), []);
      assert.deepEqual(log.errors, []);
    } finally {
      await browser.close();
      site.close();
      rmSync(root, {recursive: true, force: true});
    }
  });
});
