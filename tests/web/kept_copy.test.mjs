// The copy of the game kept on the device, used whole or not at all: a file of
// it missing, cut or damaged is named, offline, by the service worker's own
// page, also where the host keeps silent; online the copy is dropped, the game
// played whole from the host, and the copy kept again; and files the host
// lost do not matter to a returning player. (A new version arriving:
// updates.test.mjs.)
import assert from 'node:assert/strict';
import {describe, it} from 'node:test';

import {keptCopy, keptSession, waitForNote} from './site_copy.mjs';
import {inPage, pageMessage, waitForGame, waitUntil} from './support.mjs';

const FILES = ['index.html', 'page.js', 'zarkovane.js', 'zarkovane.wasm', 'zarkovane.data'];

describe('the copy kept on the device', () => {
  const session = keptSession();
  const open = (options) => session.open(options);

  for (const file of FILES) {
    for (const fault of ['missing', 'cut', 'damaged']) {
      it(`names ${file} ${fault} in the copy, with no network`, async () => {
        await inPage(session.look, keptCopy, fault, file);
        session.site.faults['*'] = 'unreachable';
        try {
          const {page} = await open();
          const where = fault === 'missing' ? 'missing from' : 'damaged in';
          assert.equal(await waitUntil('the worker\'s word in place of the game', () => pageMessage(page)),
            `The game could not be loaded: ${file} is ${where} the copy kept on this device, and the site ` +
            'cannot be reached.');
          assert.equal(await inPage(page, () => document.getElementById('again').textContent), 'Try again');
        } finally {
          await inPage(session.look, keptCopy, 'restore');
        }
      });
    }
  }

  it('gives up a host that does not answer within its bound, where the copy lost a file', async () => {
    await inPage(session.look, keptCopy, 'missing', 'zarkovane.data');
    session.site.faults['index.html'] = 'silent';
    try {
      const {page} = await open();
      assert.equal(await waitUntil('the worker\'s word in place of the game', () => pageMessage(page)),
        'The game could not be loaded: zarkovane.data is missing from the copy kept on this device, and the ' +
        'site cannot be reached.');
      await waitUntil('the worker let go of the host', () => session.site.released());
    } finally {
      await inPage(session.look, keptCopy, 'restore');
    }
  });

  it('drops a copy not whole, plays the host\'s whole, and keeps it again once the game runs', async () => {
    await inPage(session.look, keptCopy, 'damaged', 'zarkovane.wasm');
    const {page, log} = await open();
    await waitForGame(page, log);
    await waitForNote(log, 'Zarkovane: the copy kept for offline play was dropped, for zarkovane.wasm is damaged ' +
      'in the copy kept on this device; this visit loads the game from the site');
    // Kept again, whole: a visit with no network plays.
    await waitUntil('the copy kept again, whole', () => inPage(session.look, keptCopy, 'whole'));
    session.site.faults['*'] = 'unreachable';
    const again = await open();
    await waitForGame(again.page, again.log);
    assert.deepEqual([...log.errors, ...again.log.errors], []);
  });

  it('plays the kept copy whatever files the host has lost', async () => {
    session.site.faults['index.html'] = 'missing';
    session.site.faults['zarkovane.wasm'] = 'missing';
    const {page, log} = await open();
    await waitForGame(page, log);
    assert.deepEqual(log.errors, []);
  });
});
