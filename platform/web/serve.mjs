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
// unchanged file costs a 304.
//
// The HTTP of a file (conditional requests, ranges, HEAD) is Debian's
// node-send; what it lacks is here:
// - Only regular files inside the folder are served, once links are
//   resolved. A file is opened first, and then what was opened is checked, so
//   nothing swapped in between is served; the answer is sent from that open
//   file.
// - The compressed twins, with "Vary: Accept-Encoding" and a validator of
//   each copy's own.
// - A file that ends before its length was sent (cut short while it was sent)
//   closes the connection, so the client sees the answer as cut and nothing
//   else lands where its missing bytes should be.
// - A client has a bounded time to send its request's headers, and where the
//   process runs short of file handles, the connections that have sent no
//   request (the oldest first) make room for new ones.
// Every file handle is released however a request ends, and a file that
// cannot be read is answered, not fatal.
//
// node-send lives in /usr/share/nodejs, where Debian's Node.js looks for
// modules; any other build of Node.js is pointed there by NODE_PATH (as
// build.sh does).
import {constants, readFileSync, readdirSync} from 'node:fs';
import {open, realpath, stat} from 'node:fs/promises';
import {STATUS_CODES, createServer} from 'node:http';
import {createRequire} from 'node:module';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const send = (() => {
  try {
    return createRequire(import.meta.url)('send');
  } catch (error) {
    throw new Error('serve.mjs needs Debian\'s node-send (apt-get install node-send); with a Node.js that is not ' +
                    `Debian's, run it with NODE_PATH=/usr/share/nodejs (${error.message})`);
  }
})();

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

// How long a client may take to send its request's headers, from its
// connection or from its last answer: far more than any browser takes.
const HEADERS_TIME_MS = 10_000;
// File handles kept free for the requests in progress (a file and its twin
// each) when connections that sent nothing are closed to make room.
const HANDLES_IN_RESERVE = 16;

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

function notServed(what) {
  const error = new Error(`${what} is not a file of the site`);
  error.code = 'ENOENT';
  return error;
}

// Opens `file` for reading, as a regular file inside the site whose real
// path is `realRoot`: {path, handle, info}. O_NONBLOCK keeps a named pipe in
// the folder from holding a thread until a writer comes. What was opened is
// checked afterwards: a regular file, and the very file that the path leads
// to once its links are resolved, inside the site. A link swapped in after
// the check cannot change what is served, which is read from this handle.
async function openInside(realRoot, file) {
  const handle = await open(file, constants.O_RDONLY | constants.O_NONBLOCK | constants.O_NOCTTY);
  try {
    const info = await handle.stat();
    if (!info.isFile()) {
      throw notServed(file);
    }
    const real = await realpath(file);
    const resolved = await stat(real);
    if (!real.startsWith(realRoot + sep) || resolved.ino !== info.ino || resolved.dev !== info.dev) {
      throw notServed(file);
    }
    return {path: file, handle, info};
  } catch (error) {
    await handle.close();
    throw error;
  }
}

// The same file compressed at build time, if the browser takes its encoding:
// {path, handle, info, encoding}, or null.
async function openTwin(realRoot, file, acceptEncoding) {
  const accepted = acceptedEncodings(acceptEncoding);
  for (const {name, suffix} of ENCODINGS) {
    if (accepted.has(name)) {
      const twin = await openInside(realRoot, file + suffix).catch(() => null);
      if (twin) {
        return {...twin, encoding: name};
      }
    }
  }
  return null;
}

// Each representation has its own validator: the compressed twins' differ
// from the file's and from each other's, so a 304 or a range is never
// granted on another representation's word. A file replaced (another inode)
// or rewritten (another size or time, to the microsecond) gets a new one.
function etagOf(info, encoding) {
  const tag = [info.ino, info.size, Math.round(info.mtimeMs * 1000)].map((n) => n.toString(16)).join('-');
  return `"${encoding ? `${tag}-${encoding}` : tag}"`;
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
    case 'ELOOP':
      return [404, 'Not found'];
    case 'EACCES':
    case 'EPERM':
      return [403, 'Forbidden'];
    default:
      return [500, 'The file could not be read'];
  }
}

async function answer(realRoot, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    plain(response, 405, 'Method not allowed', {Allow: ALLOWED});
    return;
  }
  const file = fileFor(realRoot, request.url);
  if (!file) {
    plain(response, 404, 'Not found');
    return;
  }
  let opened;
  try {
    opened = await openInside(realRoot, file);
  } catch (error) {
    plain(response, ...statusOfError(error));
    return;
  }
  const headers = request.headers;
  // A range is of the file itself, never of a compressed twin.
  const twin = headers.range ? null : await openTwin(realRoot, file, headers['accept-encoding']);
  // Whether the answer depends on Accept-Encoding, for the caches between.
  const hasTwins = twin !== null || (await Promise.all(ENCODINGS.map(({suffix}) =>
    stat(file + suffix).then((info) => info.isFile(), () => false)))).some(Boolean);
  if (twin) {
    await opened.handle.close();
  }
  const chosen = twin || opened;
  const etag = etagOf(chosen.info, twin?.encoding);
  const lastModified = chosen.info.mtime.toUTCString();
  // A range only while an If-Range validator (if any) still names this very
  // file: otherwise the whole file.
  const ifRange = headers['if-range'];
  if (ifRange !== undefined && ifRange !== etag && ifRange !== lastModified) {
    delete headers.range;
  }
  // "Cache-Control: no-cache" tells the caches on the way to ask this server
  // again; a browser's revalidation (a reload, a fetch that bypasses its
  // cache) sends it along with its validators. As the origin, the server
  // still answers those validators with a 304 (RFC 9110, 13.2.1), where
  // node-send would read the directive as its own and send the whole file.
  delete headers['cache-control'];
  delete headers.pragma;

  // The handle is the file stream's once node-send makes one; until then,
  // and where it makes none (HEAD, 304, 412, 416), it is closed here.
  let streamed = false;
  response.once('close', () => {
    if (!streamed) {
      chosen.handle.close().catch(() => {});
    }
  });
  const sending = send(request, chosen.path, {
    fd: chosen.handle, etag: false, cacheControl: false, lastModified: true, acceptRanges: true, index: false,
    dotfiles: 'allow',
  });
  sending.on('headers', (res) => {
    res.setHeader('Content-Type', TYPES[extname(file)] || 'application/octet-stream');
    res.setHeader('Cache-Control', 'no-cache');
    res.setHeader('ETag', etag);
    if (hasTwins) {
      res.setHeader('Vary', 'Accept-Encoding');
    }
    if (twin) {
      res.setHeader('Content-Encoding', twin.encoding);
    }
  });
  sending.on('stream', (stream) => {
    streamed = true;
    // A file that ends early (cut short while it was sent) cuts the
    // connection: registered before node-send's pipe, this runs before the
    // pipe ends the answer as if it were whole.
    const length = Number(response.getHeader('Content-Length'));
    let sent = 0;
    stream.on('data', (chunk) => {
      sent += chunk.length;
    });
    stream.once('end', () => {
      if (sent < length) {
        response.destroy(new Error(`${chosen.path} ended after ${sent} of its ${length} bytes`));
      }
    });
  });
  sending.on('error', (error) => {
    if (response.headersSent) {
      // A read that failed mid-way: the browser sees the answer cut short.
      response.destroy();
      return;
    }
    for (const name of ['Content-Encoding', 'Content-Length', 'Content-Range', 'Content-Type']) {
      response.removeHeader(name);
    }
    const status = error.status || 500;
    plain(response, status, STATUS_CODES[status], error.headers || {});
  });
  sending.res = response;
  sending.send(chosen.path, chosen.info);
}

// The soft limit on this process's open files, or Infinity where it cannot be
// read (or there is none).
function openFileLimit() {
  try {
    const line = readFileSync('/proc/self/limits', 'utf8').split('\n').find((l) => l.startsWith('Max open files'));
    const soft = Number(line.split(/\s{2,}/)[1]);
    return Number.isFinite(soft) ? soft : Infinity;
  } catch {
    return Infinity;
  }
}

// The connections that have sent no complete request yet, or sit idle after
// an answer, oldest first. Each may wait HEADERS_TIME_MS; and while the
// process is short of file handles, the oldest are closed to make room for
// the newest, so that clients that never finish their headers cannot lock
// out the others.
function watchWaitingConnections(server, headersTimeMs) {
  const waiting = new Map();
  const limit = openFileLimit();
  const makeRoom = (newest) => {
    if (limit === Infinity) {
      return;
    }
    let excess = readdirSync('/proc/self/fd').length - (limit - HANDLES_IN_RESERVE);
    for (const socket of waiting.keys()) {
      if (excess <= 0) {
        break;
      }
      if (socket !== newest) {
        waiting.delete(socket);
        socket.destroy();
        --excess;
      }
    }
  };
  server.on('connection', (socket) => {
    waiting.set(socket, Date.now());
    socket.once('close', () => waiting.delete(socket));
    makeRoom(socket);
  });
  server.on('request', (request, response) => {
    const socket = request.socket;
    waiting.delete(socket);
    response.once('close', () => {
      if (!socket.destroyed) {
        waiting.set(socket, Date.now());
      }
    });
  });
  const sweep = setInterval(() => {
    const since = Date.now() - headersTimeMs;
    for (const [socket, time] of waiting) {
      if (time < since) {
        waiting.delete(socket);
        socket.destroy();
      }
    }
  }, Math.min(1000, headersTimeMs / 2));
  sweep.unref();
  server.once('close', () => clearInterval(sweep));
}

// Serves `folder` on 127.0.0.1:`port` (0: any free port). `intercept(path,
// response)`, when given, may answer a request itself by returning true.
// `headersTimeMs` bounds the time a client may take over its headers.
// Resolves to the listening server.
export async function serve(folder, port, intercept = null, {headersTimeMs = HEADERS_TIME_MS} = {}) {
  const realRoot = await realpath(resolve(folder));
  const server = createServer({
    headersTimeout: headersTimeMs,
    requestTimeout: 2 * headersTimeMs,
    connectionsCheckingInterval: Math.min(1000, headersTimeMs / 2),
  }, (request, response) => {
    if (intercept && intercept(request.url, response)) {
      return;
    }
    answer(realRoot, request, response).catch(() => {
      // Nothing above should throw; if it does, the request fails alone.
      if (!response.headersSent) {
        plain(response, 500, 'Internal error');
      } else {
        response.destroy();
      }
    });
  });
  watchWaitingConnections(server, headersTimeMs);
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
