// A rebuild of unchanged sources is the same site, so that a returning
// player's browser, which compares the site's build id with the one it
// keeps, downloads nothing again. The game is linked anew (its script
// removed, as in a fresh build folder, so that the file packager runs
// again) and the build's own steps compress the site, list it for the
// service worker and zip it again; the script and the build id must come
// out as they were.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, readFileSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {it} from 'node:test';

import {SITE} from './support.mjs';

const BUILD = process.env.ZARKOVANE_WEB_BUILD;
const CMAKE = process.env.ZARKOVANE_CMAKE;
// A link and the compression of the game's files take a minute or two on a
// busy machine; this is the last resort.
const REBUILD_BOUND_MS = 30 * 60 * 1000;

function buildId() {
  const worker = readFileSync(join(SITE, 'service_worker.js'), 'utf8');
  const line = worker.match(/^const BUILD = (\{.*\});$/m);
  assert.ok(line, 'service_worker.js names no build');
  return JSON.parse(line[1]).id;
}

it('a rebuild of the same sources gives the same script and build id', () => {
  const script = join(SITE, 'zarkovane.js');
  const before = {script: readFileSync(script), id: buildId()};
  assert.match(before.script.toString('utf8'), /package_uuid/, 'the script loads no data package');

  rmSync(script);
  execFileSync(CMAKE, ['--build', BUILD, '--target', 'site_zip'], {stdio: 'inherit', timeout: REBUILD_BOUND_MS});
  assert.ok(existsSync(script), 'the build did not link the game again');

  assert.ok(readFileSync(script).equals(before.script), 'the script linked again differs from the one before');
  assert.equal(buildId(), before.id);
});
