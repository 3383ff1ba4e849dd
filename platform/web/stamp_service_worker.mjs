// Writes the site's service worker: the worker's own text (service_worker.js)
// after a line that names every file of the built site with the SHA-256 of
// its bytes, and the build's id, made from them all. Run by the build once
// every other file of the site is in place:
//
//   node stamp_service_worker.mjs <site folder> <service_worker.js>
//
// The folder itself stands for index.html ("./"), as a browser asks for it.
// Precompressed copies (.gz, .br) are the same files to a browser, which
// decodes them itself, and are left out of the list; each must be its file
// compressed, or the site is refused, naming the stale copy (a host would
// hand it out in place of its file). The worker is written only when it
// changes, so that an unchanged build keeps its worker, and its own
// compressed copies, now stale, are removed first.
import {createHash} from 'node:crypto';
import {existsSync, readdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {basename, join, relative, sep} from 'node:path';
import {brotliDecompressSync, gunzipSync} from 'node:zlib';

const WORKER = 'service_worker.js';
const SKIPPED = /\.(gz|br)$/;
const DECODERS = {'.br': brotliDecompressSync, '.gz': gunzipSync};

function filesUnder(folder) {
  const files = [];
  for (const entry of readdirSync(folder, {withFileTypes: true})) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) {
      files.push(...filesUnder(path));
    } else if (entry.isFile()) {
      files.push(path);
    }
  }
  return files;
}

const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');

// Throws where the compressed copy at `path` is not its file compressed.
function checkCompressed(path, name) {
  const plain = path.slice(0, -3);
  let same = false;
  try {
    same = existsSync(plain) && DECODERS[path.slice(-3)](readFileSync(path)).equals(readFileSync(plain));
  } catch {
    // Not even a compressed file.
  }
  if (!same) {
    throw new Error(`${name} is stale: it is not ${basename(plain)} compressed; rebuild the site`);
  }
}

function buildList(site) {
  const files = {};
  for (const path of filesUnder(site).sort()) {
    const name = relative(site, path).split(sep).join('/');
    // The worker and its compressed copies are about to be written anew.
    if (name === WORKER || name.startsWith(`${WORKER}.`)) {
      continue;
    }
    if (SKIPPED.test(name)) {
      checkCompressed(path, name);
    } else {
      files[name] = sha256(readFileSync(path));
    }
  }
  if (!files['index.html']) {
    throw new Error(`${site} holds no index.html`);
  }
  files['./'] = files['index.html'];
  const id = sha256(JSON.stringify(files)).slice(0, 16);
  return {id, files};
}

const [site, template] = process.argv.slice(2);
if (!site || !template || basename(template) !== WORKER) {
  console.error(`usage: node stamp_service_worker.mjs <site folder> <path of ${WORKER}>`);
  process.exit(2);
}
let list;
try {
  list = buildList(site);
} catch (error) {
  console.error(`stamp_service_worker.mjs: ${error.message}`);
  process.exit(1);
}
const text = `'use strict';\nconst BUILD = ${JSON.stringify(list)};\n${readFileSync(template, 'utf8')}`;
const target = join(site, WORKER);
let before = null;
try {
  before = readFileSync(target, 'utf8');
} catch {
  // Not written yet.
}
if (before !== text) {
  for (const suffix of Object.keys(DECODERS)) {
    rmSync(target + suffix, {force: true});
  }
  writeFileSync(target, text);
}
