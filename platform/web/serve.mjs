// A static web server for the page's folder, on the loopback address only:
// enough to play the web build locally and to test it.
//
//   node platform/web/serve.mjs <folder> [port]
//
// It answers as a well-set static host would, so that what works here works
// there: GET and HEAD only; a file's Brotli or gzip twin that the build wrote
// beside it (file.br, file.gz) where the browser takes that encoding; byte
// ranges; and validators with "Cache-Control: no-cache", so that a browser
// asks again each time (a new build's files keep their names) and an
// unchanged file costs a 304. Every file handle is released whatever becomes
// of the request, and a file that cannot be read is answered, not fatal.
import {constants} from 'node:fs';
import {open, stat} from 'node:fs/promises';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {pipeline} from 'node:stream';
import {fileURLToPath} from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
};

// The compressed twins a file may have, in the order they are preferred.
const ENCODINGS = [{name: 'br', suffix: '.br'}, {name: 'gzip', suffix: '.gz'}];

const ALLOWED = 'GET, HEAD';

// The file under `root` that a request path names, or null for a path that
// would leave the folder.
export function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (path.includes('\0')) {
    return null;
  }
  if (path.endsWith('/')) {
    path += 'index.html';
  }
  const file = normalize(join(root, path));
  return file === root || file.startsWith(root + sep) ? file : null;
}

// The encodings an Accept-Encoding header takes (a q of 0 refuses one).
function acceptedEncodings(header = '') {
  const accepted = new Set();
  for (const part of header.split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) {
      accepted.add(name);
    }
  }
  return accepted;
}

// The one range of a "bytes=" Range header within `size` bytes: {start, end}
// (inclusive), 'unsatisfiable', or null where the header asks for no single
// range this server serves (the whole file is then the answer, as HTTP
// allows).
export function rangeOf(header, size) {
  const match = /^bytes=(\d*)-(\d*)$/.exec(header.trim());
  if (!match || (match[1] === '' && match[2] === '')) {
    return null;
  }
  let start;
  let end;
  if (match[1] === '') {
    // The last n bytes.
    const suffix = Number(match[2]);
    if (suffix === 0) {
      return 'unsatisfiable';
    }
    start = Math.max(0, size - suffix);
    end = size - 1;
  } else {
    start = Number(match[1]);
    end = match[2] === '' ? size - 1 : Math.min(Number(match[2]), size - 1);
    if (match[2] !== '' && Number(match[2]) < start) {
      return null;
    }
  }
  return start < size ? {start, end} : 'unsatisfiable';
}

// Opens `file` for reading: the handle and what fstat says of it. O_NONBLOCK
// keeps a named pipe in the folder from holding a thread until a writer
// comes; anything but a regular file is then refused.
async function openFile(file) {
  const handle = await open(file, constants.O_RDONLY | constants.O_NONBLOCK);
  try {
    const info = await handle.stat();
    if (!info.isFile()) {
      const error = new Error(`${file} is not a regular file`);
      error.code = 'ENOENT';
      throw error;
    }
    return {handle, info};
  } catch (error) {
    await handle.close();
    throw error;
  }
}

// The same file compressed at build time, if the browser takes its encoding:
// {handle, info, encoding}, or null.
async function openTwin(file, acceptEncoding) {
  const accepted = acceptedEncodings(acceptEncoding);
  for (const {name, suffix} of ENCODINGS) {
    if (accepted.has(name)) {
      const twin = await openFile(file + suffix).catch(() => null);
      if (twin) {
        return {...twin, encoding: name};
      }
    }
  }
  return null;
}

// Each representation has its own validator: the compressed twins' differ
// from the file's and from each other's, so a 304 or a range is never
// granted on another representation's word.
function etagOf(info, encoding) {
  const tag = `${info.size.toString(16)}-${Math.trunc(info.mtimeMs).toString(16)}`;
  return `"${encoding ? `${tag}-${encoding}` : tag}"`;
}

// Does an If-None-Match header name `etag` (weak or strong, or "*")?
function matchesAny(header, etag) {
  return header.split(',').some((tag) => {
    const t = tag.trim();
    return t === '*' || t === etag || t === `W/${etag}`;
  });
}

function plain(response, status, text, headers = {}) {
  response.writeHead(status, {'Content-Type': 'text/plain; charset=utf-8', ...headers}).end(text + '\n');
}

// Why a file cannot be served, as a status.
function statusOfError(error) {
  switch (error.code) {
    case 'ENOENT':
    case 'ENOTDIR':
    case 'ENAMETOOLONG':
    case 'EISDIR':
      return [404, 'Not found'];
    case 'EACCES':
    case 'EPERM':
      return [403, 'Forbidden'];
    default:
      return [500, 'The file could not be read'];
  }
}

async function answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    plain(response, 405, 'Method not allowed', {Allow: ALLOWED});
    return;
  }
  const file = fileFor(root, request.url);
  if (!file) {
    plain(response, 404, 'Not found');
    return;
  }
  let opened;
  try {
    opened = await openFile(file);
  } catch (error) {
    plain(response, ...statusOfError(error));
    return;
  }
  const headers = request.headers;
  const type = TYPES[extname(file)] || 'application/octet-stream';
  let twin = null;
  let range = null;
  if (headers.range) {
    // A range is of the file itself, never of a compressed twin, and only
    // where an If-Range validator (if any) still names the file.
    const ifRange = headers['if-range'];
    if (!ifRange || ifRange === etagOf(opened.info, null)) {
      range = rangeOf(headers.range, opened.info.size);
    }
  } else {
    twin = await openTwin(file, headers['accept-encoding']);
  }
  // Whether the answer depends on Accept-Encoding, for the caches between.
  const hasTwins = twin !== null || (await Promise.all(ENCODINGS.map(({suffix}) =>
    stat(file + suffix).then((info) => info.isFile(), () => false)))).some(Boolean);
  if (twin) {
    await opened.handle.close();
  }
  const chosen = twin || opened;
  const etag = etagOf(chosen.info, twin?.encoding);
  const common = {
    'Cache-Control': 'no-cache',
    'ETag': etag,
    'Last-Modified': chosen.info.mtime.toUTCString(),
    'Accept-Ranges': 'bytes',
    ...(hasTwins ? {'Vary': 'Accept-Encoding'} : {}),
  };
  const notModified = headers['if-none-match'] !== undefined ? matchesAny(headers['if-none-match'], etag) :
    headers['if-modified-since'] !== undefined &&
      Math.trunc(chosen.info.mtimeMs / 1000) <= Date.parse(headers['if-modified-since']) / 1000;
  if (notModified) {
    await chosen.handle.close();
    response.writeHead(304, common).end();
    return;
  }
  if (range === 'unsatisfiable') {
    await chosen.handle.close();
    plain(response, 416, 'Range not satisfiable', {...common, 'Content-Range': `bytes */${chosen.info.size}`});
    return;
  }
  const start = range ? range.start : 0;
  const end = range ? range.end : chosen.info.size - 1;
  response.writeHead(range ? 206 : 200, {
    ...common,
    'Content-Type': type,
    'Content-Length': end - start + 1,
    ...(twin ? {'Content-Encoding': twin.encoding} : {}),
    ...(range ? {'Content-Range': `bytes ${start}-${end}/${chosen.info.size}`} : {}),
  });
  if (request.method === 'HEAD' || end < start) {
    await chosen.handle.close();
    response.end();
    return;
  }
  // The stream owns the handle from here: it closes it when it ends, fails
  // or is destroyed, as pipeline does when the browser goes away. A read
  // that fails after the headers cuts the answer short, which the browser
  // sees as such.
  pipeline(chosen.handle.createReadStream({start, end}), response, () => {});
}

// Serves `folder` on 127.0.0.1:`port` (0: any free port). `intercept(path,
// response)`, when given, may answer a request itself by returning true.
// Resolves to the listening server.
export function serve(folder, port, intercept = null) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    if (intercept && intercept(request.url, response)) {
      return;
    }
    answer(root, request, response).catch(() => {
      // Nothing above should throw; if it does, the request fails alone.
      if (!response.headersSent) {
        plain(response, 500, 'Internal error');
      } else {
        response.destroy();
      }
    });
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => done(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [folder, port = '8000'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.mjs <folder> [port]');
    process.exit(2);
  }
  const server = await serve(folder, Number(port));
  console.log(`Serving ${resolve(folder)} at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
