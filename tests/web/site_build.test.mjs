// The build steps that write the site leave no compressed copy of an older
// file beside a newer one, which a host would send in its place: compress.mjs
// removes a file's old copies before anything else, so that a run that fails
// leaves none; the service worker's stamp refuses a site that holds a stale
// one, naming it; and the page's stamp, run again, changes nothing.
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {after, before, describe, it} from 'node:test';
import {fileURLToPath} from 'node:url';
import {brotliCompressSync, gzipSync} from 'node:zlib';

const WEB = join(dirname(fileURLToPath(import.meta.url)), '../../platform/web');
const node = (script, args, env = process.env) =>
  spawnSync(process.execPath, [join(WEB, script), ...args], {encoding: 'utf8', env});

describe('the steps that write the site', () => {
  let site;

  before(() => {
    site = mkdtempSync(join(tmpdir(), 'zarkovane-site-build-'));
    writeFileSync(join(site, 'index.html'),
      '<!doctype html><link rel="stylesheet" href="play.css"><script type="application/json" id="game-files">{}' +
      '</script><script src="page.js"></script>');
    writeFileSync(join(site, 'play.css'), 'body { color: green; }');
    writeFileSync(join(site, 'page.js'), '"use strict"; console.log("the page, rebuilt");');
    writeFileSync(join(site, 'game.data'), 'the data');
    writeFileSync(join(site, 'service_worker.js'), 'an old worker');
  });

  after(() => {
    rmSync(site, {recursive: true, force: true});
  });

  // page.js's compressed copies as an older build left them.
  const leaveStaleCopies = () => {
    const older = Buffer.from('"use strict"; console.log("the page, as it was");');
    writeFileSync(join(site, 'page.js.br'), brotliCompressSync(older));
    writeFileSync(join(site, 'page.js.gz'), gzipSync(older));
  };

  it('compresses leaving no old copy behind, even where it fails', () => {
    leaveStaleCopies();
    // No zopfli to be found: the gzip cannot be written.
    const failed = node('compress.mjs', [join(site, 'page.js')], {...process.env, PATH: '/nonexistent'});
    assert.notEqual(failed.status, 0);
    for (const suffix of ['.br', '.gz', '.br.partial', '.gz.partial']) {
      assert.equal(existsSync(join(site, `page.js${suffix}`)), false, `page.js${suffix} left behind`);
    }
  });

  it('refuses to list a site that holds a stale compressed copy, naming it', () => {
    leaveStaleCopies();
    const refused = node('stamp_service_worker.mjs', [site, join(WEB, 'service_worker.js')]);
    assert.equal(refused.status, 1);
    assert.match(refused.stderr, /page\.js\.br is stale: it is not page\.js compressed; rebuild the site/);
    assert.equal(readFileSync(join(site, 'service_worker.js'), 'utf8'), 'an old worker');
    execFileSync(process.execPath, [join(WEB, 'compress.mjs'), join(site, 'page.js')]);
    const listed = node('stamp_service_worker.mjs', [site, join(WEB, 'service_worker.js')]);
    assert.equal(listed.status, 0, listed.stderr);
    assert.match(readFileSync(join(site, 'service_worker.js'), 'utf8'), /^'use strict';\nconst BUILD = \{/);
  });

  it('stamps the page once: stamped again for the same files, it stays the same', () => {
    const stamp = () => execFileSync(process.execPath, [join(WEB, 'stamp_page.mjs'), site, 'game.data']);
    stamp();
    const once = readFileSync(join(site, 'index.html'), 'utf8');
    assert.match(once, /<script src="page\.js" integrity="sha256-[A-Za-z0-9+/]{43}="><\/script>/);
    assert.match(once, /<link rel="stylesheet" href="play\.css" integrity="sha256-[A-Za-z0-9+/]{43}=">/);
    assert.match(once, /id="game-files">\{"game\.data":\{"size":8,"sha256":"[0-9a-f]{64}"\}\}<\/script>/);
    stamp();
    assert.equal(readFileSync(join(site, 'index.html'), 'utf8'), once);
  });
});
