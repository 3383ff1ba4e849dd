// Emscripten's file packager writes a fresh random UUID for zarkovane.data
// into zarkovane.js at every link. The script, and with it the site's build
// id, would then change with every build of the same sources, and every
// returning player would download the whole game again. This puts in its
// place a UUID made from the bytes of the data file it stands for, so that
// the same data always gives the same script:
//
//   node package_id.mjs <zarkovane.js> <zarkovane.data>
//
// Run by the build after each link. The UUID must be found exactly once: a
// packager that writes it otherwise stops the build here rather than
// leaving the script to change unseen.
import {createHash} from 'node:crypto';
import {readFileSync, renameSync, writeFileSync} from 'node:fs';

const [script, data] = process.argv.slice(2);
if (!script || !data) {
  console.error('usage: node package_id.mjs <zarkovane.js> <zarkovane.data>');
  process.exit(2);
}

// A random (version 4) UUID as the packager writes it, in either quote.
const PACKAGED = /(["']?package_uuid["']?\s*:\s*["'])([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})(["'])/g;

// The data's SHA-256 as a UUID: its first 16 bytes, marked as a UUID of
// version 8 (made by its own rule) and of RFC 4122's variant.
function dataId(bytes) {
  const id = createHash('sha256').update(bytes).digest().subarray(0, 16);
  id[6] = (id[6] & 0x0f) | 0x80;
  id[8] = (id[8] & 0x3f) | 0x80;
  const hex = id.toString('hex');
  return [hex.slice(0, 8), hex.slice(8, 12), hex.slice(12, 16), hex.slice(16, 20), hex.slice(20)].join('-');
}

const text = readFileSync(script, 'utf8');
const found = text.match(PACKAGED) ?? [];
if (found.length !== 1) {
  console.error(`${script}: expected the file packager's package_uuid once, found it ${found.length} times`);
  process.exit(1);
}
const stamped = text.replace(PACKAGED, (_, before, _uuid, after) => `${before}${dataId(readFileSync(data))}${after}`);
if (stamped !== text) {
  writeFileSync(`${script}.partial`, stamped);
  renameSync(`${script}.partial`, script);
}
