// Writes the site's service worker: the worker's own text (service_worker.js)
// after a line that names every file of the built site with the SHA-256 of
// its bytes, and the build's id, made from them all. Run by the build once
// every other file of the site is in place:
//
//   node stamp_service_worker.mjs <site folder> <service_worker.js>
//
// The folder itself stands for index.html ("./"), as a browser asks for it.
// Precompressed copies (.gz, .br) are the same files to a browser, which
// decodes them itself, and are left out. The worker is written only when it
// changes, so that an unchanged build keeps its worker.
import {createHash} from 'node:crypto';
import {readdirSync, readFileSync, writeFileSync} from 'node:fs';
import {basename, join, relative, sep} from 'node:path';

const WORKER = 'service_worker.js';
const SKIPPED = /\.(gz|br)$/;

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

function buildList(site) {
  const files = {};
  for (const path of filesUnder(site).sort()) {
    const name = relative(site, path).split(sep).join('/');
    if (name === WORKER || SKIPPED.test(name)) {
      continue;
    }
    files[name] = sha256(readFileSync(path));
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
const text = `'use strict';\nconst BUILD = ${JSON.stringify(buildList(site))};\n${readFileSync(template, 'utf8')}`;
const target = join(site, WORKER);
let before = null;
try {
  before = readFileSync(target, 'utf8');
} catch {
  // Not written yet.
}
if (before !== text) {
  writeFileSync(target, text);
}
