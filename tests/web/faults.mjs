// What a host or a network may do to one file of the site, for the browser
// tests: a thin layer in front of the plain host (serve.mjs), which answers
// for the files given a fault and leaves every other request to the host.
//
//   const site = await faultyServer(root, {'page.js': 'missing', 'zarkovane.data': 'stalled'});
//   ... site.origin, site.asked (the paths asked for, in order) ...
//   site.close();
//
// The faults, each of a file's own bytes as the build wrote them:
//   missing      404
//   cut          the first half of the file, whole as far as HTTP goes (a
//                file cut short on the host)
//   damaged      the whole length, one byte in the middle changed
//   broken-off   the whole length announced, half of it sent, and the
//                connection closed
//   stalled      the whole length announced, half of it sent, then nothing,
//                the connection held open
//   silent       no answer at all, the connection held open
//   no-length    the whole file, sent in chunks with no Content-Length
//   unreachable  the connection closed with no answer (the network is down)
// A fault may also be a function (bytes, response) => void of the test's own.
// The fault given for '*' applies to every file of the folder that has none
// of its own.
import {readFileSync} from 'node:fs';
import {extname, join} from 'node:path';

import {serve} from '../../platform/web/serve.mjs';

// The types a browser insists on for the page's own files.
const TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css'};

const half = (bytes) => bytes.subarray(0, bytes.length >> 1);

export const FAULTS = {
  'missing': (bytes, response) => response.writeHead(404, {'Content-Type': 'text/plain'}).end('Not found\n'),
  'cut': (bytes, response) => response.end(half(bytes)),
  'damaged': (bytes, response) => {
    const changed = Buffer.from(bytes);
    changed[changed.length >> 1] ^= 0x20;
    response.end(changed);
  },
  'broken-off': (bytes, response) => {
    response.setHeader('Content-Length', bytes.length);
    response.write(half(bytes), () => response.destroy());
  },
  'stalled': (bytes, response) => {
    response.setHeader('Content-Length', bytes.length);
    response.write(half(bytes));
  },
  'silent': () => {},
  'unreachable': (bytes, response) => response.socket.destroy(),
  'no-length': (bytes, response) => {
    response.write(half(bytes));
    response.end(bytes.subarray(half(bytes).length));
  },
};

// The request path a file of the site is asked for at: the folder's own for
// index.html.
const fileOf = (path, folder) => {
  const name = decodeURIComponent(path.split('?')[0]).slice(folder.length);
  return name === '' ? 'index.html' : name;
};

// The site in `root` served with `faults` ({file name: fault}), at `folder`
// (e.g. '/game/') where the site lies in a folder of `root`. `faults` may
// be changed while the server runs.
export async function faultyServer(root, faults = {}, folder = '/') {
  const held = [];
  const asked = [];
  const server = await serve(root, 0, (path, response) => {
    asked.push(path);
    if (!path.startsWith(folder)) {
      return false;
    }
    const file = fileOf(path, folder);
    const fault = faults[file] ?? faults['*'];
    if (!fault) {
      return false;
    }
    const answer = {response, closed: false};
    response.once('close', () => {
      answer.closed = true;
    });
    held.push(answer);
    const type = TYPES[extname(file)];
    if (type) {
      response.setHeader('Content-Type', type);
    }
    response.setHeader('Cache-Control', 'no-cache');
    let bytes = Buffer.alloc(0);
    try {
      bytes = readFileSync(join(root, folder, file));
    } catch {
      // No such file: a fault for any file of the folder.
    }
    (typeof fault === 'function' ? fault : FAULTS[fault])(bytes, response);
    return true;
  });
  return {
    server,
    origin: `http://127.0.0.1:${server.address().port}`,
    faults,
    asked,
    // Whether the browser has let go of every answer the faults held open.
    released: () => held.every((answer) => answer.closed),
    close() {
      held.forEach((answer) => answer.response.destroy());
      server.close();
      server.closeAllConnections();
    },
  };
}
