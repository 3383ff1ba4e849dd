// Writes into the site's page what lets it check its files before it runs
// them: on each of its own scripts and its style an integrity (their
// SHA-256), which the browser checks itself, and in its list of the game's
// files (the JSON in <script id="game-files">) the size and SHA-256 of each
// file named, which page.js checks once it has downloaded it. Run by the build
// once those files are in place:
//
//   node stamp_page.mjs <site folder> <game file>...
//
// Rewrites <site>/index.html in place: stamping a stamped page again, for the
// same files, gives the same page.
import {createHash} from 'node:crypto';
import {readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {fileURLToPath} from 'node:url';

const digest = (bytes, encoding) => createHash('sha256').update(bytes).digest(encoding);

const TAG = /<(script|link)\b([^>]*?)(\s*\/?)>/g;
const LIST = /(<script type="application\/json" id="game-files">)[^<]*(<\/script>)/;

// `html` stamped, each file's bytes read by `read(name)`.
export function stampPage(html, read, gameFiles) {
  const stamped = html.replace(TAG, (tag, element, attributes, end) => {
    const source = /\s(?:src|href)="([^"]+)"/.exec(attributes)?.[1];
    const own = source && !/^([a-z][a-z0-9+.-]*:|\/)/i.test(source) &&
      (element === 'script' || /\srel="stylesheet"/.test(attributes));
    if (!own) {
      return tag;
    }
    const rest = attributes.replace(/\s+integrity="[^"]*"/, '');
    return `<${element}${rest} integrity="sha256-${digest(read(source), 'base64')}"${end}>`;
  });
  if (!LIST.test(stamped)) {
    throw new Error('the page has no <script type="application/json" id="game-files"> to list the game\'s files in');
  }
  const list = {};
  for (const file of gameFiles) {
    const bytes = read(file);
    list[file] = {size: bytes.length, sha256: digest(bytes, 'hex')};
  }
  return stamped.replace(LIST, (match, open, close) => `${open}${JSON.stringify(list)}${close}`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [site, ...gameFiles] = process.argv.slice(2);
  if (!site || gameFiles.length === 0) {
    console.error('usage: node stamp_page.mjs <site folder> <game file>...');
    process.exit(2);
  }
  const page = join(site, 'index.html');
  const before = readFileSync(page, 'utf8');
  const after = stampPage(before, (file) => readFileSync(join(site, file)), gameFiles);
  if (after !== before) {
    writeFileSync(page, after);
  }
}
