// Writes each named file's compressed twins beside it: file.br (Brotli) and
// file.gz (gzip), at their strongest settings, for a web server to send in
// place of the file to a browser that takes that encoding (serve.mjs does,
// and so can any static host). The output depends on the input alone.
//
// A copy of the file as it was before is never left beside it: the old
// copies are removed before anything else, and each new one is written
// under a temporary name and renamed into place once whole. A run that fails
// or is cut off leaves fewer copies, never stale ones (a host would send a
// stale copy in place of its file; stamp_service_worker.mjs refuses a site
// that holds one).
//
// The gzip is Debian's zopfli's: plain gzip that any browser reads, some 5 %
// smaller than zlib's best, for hosts that send no Brotli. It takes seconds
// on the game's wasm, once a build.
//
//   node platform/web/compress.mjs <file>...
import {execFileSync} from 'node:child_process';
import {readFileSync, renameSync, rmSync, writeFileSync} from 'node:fs';
import {brotliCompressSync, constants} from 'node:zlib';

const TEXT = /\.(html|js|mjs|css|txt|svg|json|webmanifest)$/;

function twins(bytes, file) {
  return {
    '.br': brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
        [constants.BROTLI_PARAM_LGWIN]: constants.BROTLI_MAX_WINDOW_BITS,
        [constants.BROTLI_PARAM_MODE]: TEXT.test(file) ? constants.BROTLI_MODE_TEXT : constants.BROTLI_MODE_GENERIC,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
    // zopfli writes no file name and a zero time into the gzip header.
    '.gz': execFileSync('zopfli', ['-c', file], {maxBuffer: 2 * bytes.length + 1024 * 1024}),
  };
}

const files = process.argv.slice(2);
if (files.length === 0) {
  console.error('usage: node compress.mjs <file>...');
  process.exit(2);
}
const SUFFIXES = ['.br', '.gz'];
for (const file of files) {
  for (const suffix of SUFFIXES) {
    rmSync(file + suffix, {force: true});
  }
}
for (const file of files) {
  const bytes = readFileSync(file);
  for (const [suffix, compressed] of Object.entries(twins(bytes, file))) {
    writeFileSync(`${file}${suffix}.partial`, compressed);
    renameSync(`${file}${suffix}.partial`, file + suffix);
  }
}
