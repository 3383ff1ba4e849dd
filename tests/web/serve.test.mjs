// The loopback web server that serves the page for play and for the tests:
// it serves the folder's files with the types browsers need, and nothing
// outside the folder, however the path is spelled.
import assert from 'node:assert/strict';
import {mkdirSync, mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, it} from 'node:test';

import {fileFor, serve} from '../../platform/web/serve.mjs';

describe('the loopback web server', () => {
  let root;
  let server;
  let origin;

  before(async () => {
    root = mkdtempSync(join(tmpdir(), 'zarkovane-serve-'));
    mkdirSync(join(root, 'site'));
    writeFileSync(join(root, 'site', 'index.html'), '<p>page</p>');
    writeFileSync(join(root, 'site', 'zarkovane.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
    writeFileSync(join(root, 'secret'), 'outside the site');
    server = await serve(join(root, 'site'), 0);
    origin = `http://127.0.0.1:${server.address().port}`;
  });

  after(() => {
    server?.close();
    rmSync(root, {recursive: true, force: true});
  });

  it('listens on the loopback address only', () => {
    assert.equal(server.address().address, '127.0.0.1');
  });

  it('serves the page and the game with their types', async () => {
    for (const [path, type, body] of [['/', 'text/html; charset=utf-8', '<p>page</p>'],
                                      ['/zarkovane.wasm?v=1', 'application/wasm', '\0asm']]) {
      const response = await fetch(origin + path);
      assert.equal(response.status, 200, path);
      assert.equal(response.headers.get('content-type'), type, path);
      assert.equal(await response.text(), body, path);
    }
    assert.equal((await fetch(origin + '/missing.js')).status, 404);
  });

  it('never leaves its folder', () => {
    const site = join(root, 'site');
    for (const path of ['/../secret', '/%2e%2e/secret', '/..%2fsecret', '/a/../../secret', '/%00', '/%zz']) {
      const file = fileFor(site, path);
      assert.ok(file === null || file.startsWith(site + '/'), `${path} gives ${file}`);
    }
    assert.equal(fileFor(site, '/index.html'), join(site, 'index.html'));
  });
});
