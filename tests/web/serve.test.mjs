// The loopback web server that serves the page for play and for the tests:
// it serves the folder's files with the types browsers need, nothing outside
// the folder however the path is spelled or linked, GET and HEAD alone, byte
// ranges, the build's compressed twins of a file, and validators that let an
// unchanged file cost a 304; it releases every file handle however a
// download ends, cuts a connection whose file ends early, bounds the time a
// client may take over its headers, keeps serving while clients that never
// finish them hold its handles, and a file it cannot read does not stop it.
import assert from 'node:assert/strict';
import {execFileSync, spawn} from 'node:child_process';
import {chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync,
  symlinkSync, truncateSync, utimesSync, writeFileSync} from 'node:fs';
import {request as httpRequest} from 'node:http';
import {connect} from 'node:net';
import {tmpdir} from 'node:os';
import {dirname, join} from 'node:path';
import {after, before, describe, it} from 'node:test';
import {fileURLToPath} from 'node:url';
import {brotliDecompressSync, gunzipSync} from 'node:zlib';

import {fileFor, serve} from '../../platform/web/serve.mjs';
import {SITE, waitUntil} from './support.mjs';

const WEB = join(dirname(fileURLToPath(import.meta.url)), '../../platform/web');
const COMPRESS = join(WEB, 'compress.mjs');

// One request, the answer's body as it came over the wire (never decoded).
function get(origin, path, {method = 'GET', headers = {}} = {}) {
  return new Promise((done, failed) => {
    const request = httpRequest(origin + path, {method, headers}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => done({status: response.statusCode, headers: response.headers,
                                      body: Buffer.concat(chunks)}));
      response.on('error', failed);
    });
    request.on('error', failed);
    request.end();
  });
}

// A raw connection that sends `text` (any part of a request, or several) and
// collects what comes back until the server closes it: {received, closed}
// resolve as it happens; `onData` sees each chunk as it comes.
function rawClient(origin, text, onData = () => {}) {
  const {port} = new URL(origin);
  const socket = connect(Number(port), '127.0.0.1');
  const chunks = [];
  const connected = new Promise((done) => socket.once('connect', done));
  const closed = new Promise((done) => socket.once('close', () => done(Buffer.concat(chunks))));
  socket.on('data', (chunk) => {
    chunks.push(chunk);
    onData(chunk, socket);
  });
  socket.on('error', () => {});
  socket.write(text);
  return {socket, connected, closed};
}

function decode(answer) {
  switch (answer.headers['content-encoding']) {
    case 'br': return brotliDecompressSync(answer.body);
    case 'gzip': return gunzipSync(answer.body);
    default: return answer.body;
  }
}

// A page's folder with files of every kind the site has; the text files get
// their compressed twins from the build's own tool.
function makeSite(root) {
  const site = join(root, 'site');
  mkdirSync(join(site, 'licenses', 'zlib'), {recursive: true});
  const text = 'The game is under the MIT licence. '.repeat(200);
  const files = {
    'index.html': '<!doctype html><p>page</p>'.repeat(40),
    'page.js': '"use strict"; console.log("the page");'.repeat(40),
    'zarkovane.wasm': Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
    'zarkovane.data': Buffer.from(Array.from({length: 1000}, (_, i) => (i * 7) & 0xff)),
    'LICENSE.txt': text,
    'licenses/zlib/copyright.txt': text,
    'icon.svg': '<svg xmlns="http://www.w3.org/2000/svg"></svg>',
    'icon.png': Buffer.from([0x89, 0x50, 0x4e, 0x47]),
    'manifest.webmanifest': '{"name": "Zarkovane"}',
  };
  for (const [name, content] of Object.entries(files)) {
    writeFileSync(join(site, name), content);
  }
  execFileSync(process.execPath, [COMPRESS, ...['index.html', 'page.js', 'LICENSE.txt'].map((f) => join(site, f))]);
  // Links: to a file outside, to the folder above, and one within the site.
  symlinkSync(join(root, 'secret'), join(site, 'passwd.txt'));
  symlinkSync(root, join(site, 'above'));
  symlinkSync('LICENSE.txt', join(site, 'also-licence.txt'));
  execFileSync('mkfifo', [join(site, 'pipe.txt')]);
  return site;
}

describe('the loopback web server', () => {
  let root;
  let site;
  let server;
  let origin;

  before(async () => {
    root = mkdtempSync(join(tmpdir(), 'zarkovane-serve-'));
    site = makeSite(root);
    writeFileSync(join(root, 'secret'), 'outside the site');
    server = await serve(site, 0);
    origin = `http://127.0.0.1:${server.address().port}`;
  });

  after(() => {
    server?.close();
    rmSync(root, {recursive: true, force: true});
  });

  it('listens on the loopback address only', () => {
    assert.equal(server.address().address, '127.0.0.1');
  });

  it('serves each kind of file the site has with its type', async () => {
    const TYPES = [
      ['/', 'index.html', 'text/html; charset=utf-8'],
      ['/page.js', 'page.js', 'text/javascript; charset=utf-8'],
      ['/zarkovane.wasm?v=1', 'zarkovane.wasm', 'application/wasm'],
      ['/zarkovane.data', 'zarkovane.data', 'application/octet-stream'],
      ['/LICENSE.txt', 'LICENSE.txt', 'text/plain; charset=utf-8'],
      ['/licenses/zlib/copyright.txt', 'licenses/zlib/copyright.txt', 'text/plain; charset=utf-8'],
      ['/icon.svg', 'icon.svg', 'image/svg+xml'],
      ['/icon.png', 'icon.png', 'image/png'],
      ['/manifest.webmanifest', 'manifest.webmanifest', 'application/manifest+json'],
    ];
    for (const [path, file, type] of TYPES) {
      const answer = await get(origin, path);
      assert.equal(answer.status, 200, path);
      assert.equal(answer.headers['content-type'], type, path);
      assert.deepEqual(answer.body, readFileSync(join(site, file)), path);
    }
    for (const path of ['/missing.js', '/licenses', '/licenses/zlib/']) {
      assert.equal((await get(origin, path)).status, 404, path);
    }
  });

  it('never leaves its folder', () => {
    for (const path of ['/../secret', '/%2e%2e/secret', '/..%2fsecret', '/a/../../secret', '/%00', '/%zz']) {
      const file = fileFor(site, path);
      assert.ok(file === null || file.startsWith(site + '/'), `${path} gives ${file}`);
    }
    assert.equal(fileFor(site, '/index.html'), join(site, 'index.html'));
  });

  it('serves only regular files inside the folder, once links are resolved', async () => {
    for (const path of ['/passwd.txt', '/above/secret', '/pipe.txt']) {
      const answer = await get(origin, path);
      assert.equal(answer.status, 404, path);
      assert.ok(!answer.body.includes('outside the site'), path);
    }
    const linked = await get(origin, '/also-licence.txt');
    assert.equal(linked.status, 200);
    assert.deepEqual(linked.body, readFileSync(join(site, 'LICENSE.txt')));
  });

  it('answers GET and HEAD, and refuses every other method with the ones it allows', async () => {
    const whole = await get(origin, '/LICENSE.txt');
    const head = await get(origin, '/LICENSE.txt', {method: 'HEAD'});
    assert.equal(head.status, 200);
    assert.equal(head.body.length, 0);
    for (const header of ['content-type', 'content-length', 'etag', 'last-modified', 'cache-control', 'vary']) {
      assert.equal(head.headers[header], whole.headers[header], header);
    }
    for (const method of ['POST', 'PUT', 'DELETE', 'PATCH', 'OPTIONS', 'TRACE']) {
      const answer = await get(origin, '/LICENSE.txt', {method});
      assert.equal(answer.status, 405, method);
      assert.equal(answer.headers.allow, 'GET, HEAD', method);
    }
    assert.deepEqual(readFileSync(join(site, 'LICENSE.txt')), whole.body);
  });

  it('serves one byte range of a file, and says when a range lies beyond it', async () => {
    const bytes = readFileSync(join(site, 'zarkovane.data'));
    const size = bytes.length;
    const RANGES = [
      {range: 'bytes=0-3', status: 206, start: 0, end: 3},
      {range: 'bytes=990-', status: 206, start: 990, end: size - 1},
      {range: 'bytes=-4', status: 206, start: size - 4, end: size - 1},
      {range: 'bytes=500-5000', status: 206, start: 500, end: size - 1},
      {range: 'bytes=0-1,4-5', status: 200},
      {range: 'lines=1-2', status: 200},
      {range: `bytes=${size}-`, status: 416},
      {range: 'bytes=-0', status: 416},
    ];
    for (const {range, status, start, end} of RANGES) {
      const answer = await get(origin, '/zarkovane.data', {headers: {Range: range}});
      assert.equal(answer.status, status, range);
      if (status === 206) {
        assert.equal(answer.headers['content-range'], `bytes ${start}-${end}/${size}`, range);
        assert.equal(Number(answer.headers['content-length']), end - start + 1, range);
        assert.deepEqual(answer.body, bytes.subarray(start, end + 1), range);
      } else if (status === 416) {
        assert.equal(answer.headers['content-range'], `bytes */${size}`, range);
      } else {
        assert.deepEqual(answer.body, bytes, range);
      }
    }
  });

  it('keeps a range to the file itself, under its own validator', async () => {
    const bytes = readFileSync(join(site, 'LICENSE.txt'));
    const plainTag = (await get(origin, '/LICENSE.txt')).headers.etag;
    const gzipTag = (await get(origin, '/LICENSE.txt', {headers: {'Accept-Encoding': 'gzip'}})).headers.etag;
    // Asked for with a compressed encoding on offer: the file's own bytes.
    const ranged = await get(origin, '/LICENSE.txt', {headers: {'Range': 'bytes=10-19', 'Accept-Encoding': 'br, gzip'}});
    assert.equal(ranged.status, 206);
    assert.equal(ranged.headers['content-encoding'], undefined);
    assert.equal(ranged.headers.etag, plainTag);
    assert.deepEqual(ranged.body, bytes.subarray(10, 20));
    // If-Range: the range only while the validator still names this file.
    for (const [validator, status] of [[plainTag, 206], [gzipTag, 200], ['"stale"', 200]]) {
      const answer = await get(origin, '/LICENSE.txt', {headers: {'Range': 'bytes=10-19', 'If-Range': validator}});
      assert.equal(answer.status, status, validator);
    }
  });

  it('gives a range of a file changed since its validator only as the whole new file', async () => {
    const file = join(site, 'zarkovane.data');
    const before = await get(origin, '/zarkovane.data');
    // A new build of the same size: other bytes, a later time.
    const rebuilt = Buffer.from(Array.from({length: before.body.length}, (_, i) => (i * 13 + 1) & 0xff));
    writeFileSync(file, rebuilt);
    const later = new Date(Date.now() + 120_000);
    utimesSync(file, later, later);
    const range = {Range: 'bytes=100-199'};
    const stale = await get(origin, '/zarkovane.data', {headers: {...range, 'If-Range': before.headers.etag}});
    assert.equal(stale.status, 200);
    assert.deepEqual(stale.body, rebuilt);
    const now = await get(origin, '/zarkovane.data');
    assert.notEqual(now.headers.etag, before.headers.etag);
    for (const validator of [now.headers.etag, now.headers['last-modified']]) {
      const fresh = await get(origin, '/zarkovane.data', {headers: {...range, 'If-Range': validator}});
      assert.equal(fresh.status, 206, validator);
      assert.deepEqual(fresh.body, rebuilt.subarray(100, 200), validator);
    }
  });

  it('cuts the connection when a file ends before its length is sent', async () => {
    const file = join(site, 'shrinking.data');
    const size = 32 << 20;
    writeFileSync(file, Buffer.alloc(size, 'zarkovane '));
    // Two requests at once on one connection; once the first answer has
    // begun, its file is cut to a few bytes, far below what was sent.
    const request = (path) => `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n`;
    let cut = false;
    const client = rawClient(origin, request('/shrinking.data') + request('/index.html'), () => {
      if (!cut) {
        cut = true;
        truncateSync(file, 1000);
      }
    });
    const received = await client.closed;
    const headerEnd = received.indexOf('\r\n\r\n');
    const head = received.subarray(0, headerEnd).toString();
    assert.match(head, /^HTTP\/1\.1 200 /);
    assert.match(head, new RegExp(`content-length: ${size}`, 'i'));
    const body = received.subarray(headerEnd + 4);
    assert.ok(body.length < size, `${body.length} bytes of ${size} came, then the connection closed`);
    assert.equal(body.indexOf('HTTP/1.1'), -1, 'no other answer lands inside the cut one');
    assert.equal((await get(origin, '/index.html')).status, 200);
    rmSync(file);
  });

  it('closes a connection whose headers do not come in time, and serves the others', async () => {
    const quick = await serve(site, 0, null, {headersTimeMs: 500});
    try {
      const quickOrigin = `http://127.0.0.1:${quick.address().port}`;
      const silent = rawClient(quickOrigin, '');
      const partial = rawClient(quickOrigin, 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n');
      assert.equal((await get(quickOrigin, '/icon.svg')).status, 200);
      // Closed by the server: nothing else ends these. The silent one gets
      // nothing, or Node's own 408, whichever of the two watches comes first.
      assert.match((await silent.closed).toString(), /^(HTTP\/1\.1 408 Request Timeout\r\n[^]*)?$/);
      assert.doesNotMatch((await partial.closed).toString(), /^HTTP\/1\.1 200/);
      assert.equal((await get(quickOrigin, '/icon.svg')).status, 200);
    } finally {
      quick.close();
    }
  });

  it('costs an unchanged file a 304, and sees a changed one at once', async () => {
    const file = join(site, 'page.js');
    const first = await get(origin, '/page.js');
    assert.equal(first.headers['cache-control'], 'no-cache');
    assert.ok(first.headers.etag && first.headers['last-modified']);
    for (const headers of [{'If-None-Match': first.headers.etag},
                           {'If-None-Match': `"other", W/${first.headers.etag}`},
                           {'If-Modified-Since': first.headers['last-modified']},
                           // A browser's revalidation past its own cache.
                           {'If-None-Match': first.headers.etag, 'Cache-Control': 'no-cache', 'Pragma': 'no-cache'}]) {
      const again = await get(origin, '/page.js', {headers});
      assert.equal(again.status, 304, JSON.stringify(headers));
      assert.equal(again.body.length, 0);
      assert.equal(again.headers.etag, first.headers.etag);
    }
    // A new build: the same name, other bytes, a later time.
    writeFileSync(file, '"use strict"; console.log("a new build");');
    const later = new Date(Date.now() + 60_000);
    utimesSync(file, later, later);
    const changed = await get(origin, '/page.js', {headers: {'If-None-Match': first.headers.etag}});
    assert.equal(changed.status, 200);
    assert.notEqual(changed.headers.etag, first.headers.etag);
    assert.equal(changed.body.toString(), '"use strict"; console.log("a new build");');
  });

  it('sends the compressed twin the browser takes, under a validator of its own', async () => {
    const bytes = readFileSync(join(site, 'index.html'));
    const ENCODINGS = [
      ['br, gzip', 'br'],
      ['gzip, deflate, br;q=0', 'gzip'],
      ['gzip;q=0.5', 'gzip'],
      ['deflate', undefined],
      ['', undefined],
    ];
    const tags = new Map();
    for (const [accept, encoding] of ENCODINGS) {
      const answer = await get(origin, '/', {headers: {'Accept-Encoding': accept}});
      assert.equal(answer.status, 200, accept);
      assert.equal(answer.headers['content-encoding'], encoding, accept);
      assert.equal(answer.headers.vary, 'Accept-Encoding', accept);
      assert.equal(Number(answer.headers['content-length']), answer.body.length, accept);
      assert.deepEqual(decode(answer), bytes, accept);
      tags.set(encoding, answer.headers.etag);
    }
    assert.equal(new Set(tags.values()).size, 3);
    // The validator of one encoding brings no 304 for another.
    const other = await get(origin, '/', {headers: {'Accept-Encoding': 'gzip', 'If-None-Match': tags.get('br')}});
    assert.equal(other.status, 200);
    assert.equal(other.headers['content-encoding'], 'gzip');
    // A file without twins has nothing to vary.
    assert.equal((await get(origin, '/icon.svg', {headers: {'Accept-Encoding': 'br'}})).headers.vary, undefined);
  });

  it('sends the built site compressed or plain, each decoding to the same bytes', async () => {
    const built = await serve(SITE, 0);
    try {
      const builtOrigin = `http://127.0.0.1:${built.address().port}`;
      const twins = readdirSync(SITE).filter((name) => name.endsWith('.br')).map((name) => name.slice(0, -3));
      for (const file of ['index.html', 'page.js', 'zarkovane.js', 'zarkovane.wasm', 'zarkovane.data']) {
        assert.ok(twins.includes(file) && existsSync(join(SITE, file + '.gz')), `${file} was compressed at build time`);
      }
      for (const file of twins) {
        const bytes = readFileSync(join(SITE, file));
        for (const [accept, encoding] of [['br', 'br'], ['gzip', 'gzip'], ['identity', undefined]]) {
          const answer = await get(builtOrigin, '/' + file, {headers: {'Accept-Encoding': accept}});
          assert.equal(answer.headers['content-encoding'], encoding, `${file} as ${accept}`);
          assert.equal(Number(answer.headers['content-length']), answer.body.length, `${file} as ${accept}`);
          assert.ok(decode(answer).equals(bytes), `${file} as ${accept} decodes to the file`);
        }
      }
    } finally {
      built.close();
    }
  });

  // The server in a process of its own, with 64 open files at most, and
  // under a user that root's reading rights do not reach (nobody), so that a
  // file without read permission really cannot be read.
  describe('in a process of its own with few open files', () => {
    let child;
    let childOrigin;
    let childRoot;
    let big;

    before(async () => {
      childRoot = mkdtempSync(join(tmpdir(), 'zarkovane-serve-child-'));
      chmodSync(childRoot, 0o755);
      const childSite = join(childRoot, 'site');
      mkdirSync(childSite);
      // Larger than the socket's buffers, so each download is cut mid-way.
      big = Buffer.alloc(4 << 20, 'zarkovane ');
      writeFileSync(join(childSite, 'big.data'), big);
      writeFileSync(join(childSite, 'locked.txt'), 'no one may read this');
      chmodSync(join(childSite, 'locked.txt'), 0);
      writeFileSync(join(childSite, 'index.html'), '<p>page</p>');
      copyFileSync(join(WEB, 'serve.mjs'), join(childRoot, 'serve.mjs'));
      const asNobody = process.getuid() === 0 ?
        {uid: Number(execFileSync('id', ['-u', 'nobody'])), gid: Number(execFileSync('id', ['-g', 'nobody']))} : {};
      child = spawn('bash', ['-c', 'ulimit -n 64 && exec "$0" "$@"', process.execPath, join(childRoot, 'serve.mjs'),
                             childSite, '0'], {...asNobody, stdio: ['ignore', 'pipe', 'inherit']});
      let said = '';
      childOrigin = await new Promise((done, failed) => {
        child.stdout.on('data', (chunk) => {
          said += chunk;
          const found = /http:\/\/127\.0\.0\.1:\d+/.exec(said);
          if (found) {
            done(found[0]);
          }
        });
        child.once('exit', (code) => failed(new Error(`the server ended (${code}) before it listened`)));
      });
    });

    after(() => {
      child?.kill();
      rmSync(childRoot, {recursive: true, force: true});
    });

    const openFiles = () => readdirSync(`/proc/${child.pid}/fd`).length;
    // The client ports of the connections the server holds: its sockets'
    // entries in the kernel's table of TCP connections.
    const serverPeers = () => {
      const sockets = new Set();
      for (const fd of readdirSync(`/proc/${child.pid}/fd`)) {
        try {
          const inode = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${child.pid}/fd/${fd}`))?.[1];
          if (inode) {
            sockets.add(inode);
          }
        } catch {
          // Closed while listed.
        }
      }
      const peers = new Set();
      for (const line of readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
        const fields = line.trim().split(/\s+/);
        if (fields.length > 9 && sockets.has(fields[9])) {
          peers.add(parseInt(fields[2].split(':')[1], 16));
        }
      }
      return peers;
    };

    it('answers a file it cannot read with 403 and serves on', async () => {
      assert.equal((await get(childOrigin, '/locked.txt')).status, 403);
      const page = await get(childOrigin, '/');
      assert.equal(page.status, 200);
      assert.equal(page.body.toString(), '<p>page</p>');
    });

    it('keeps serving while 44 clients that never finish their headers hold its handles', async () => {
      // One after another, each taken in by the server before the next: a
      // burst would leave some in the kernel's queue, where a busy server
      // meets them after the requests below and turns those away with them.
      const slow = [];
      try {
        for (let i = 1; i <= 44; ++i) {
          const client = rawClient(childOrigin, 'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n');
          slow.push(client);
          let closed = false;
          client.closed.then(() => (closed = true));
          await client.connected;
          // Taken in: the server holds its connection, or has closed it to
          // make room.
          const port = client.socket.localPort;
          await waitUntil(`the server taking in slow client ${i}`, () => closed || serverPeers().has(port));
        }
        for (let i = 0; i < 10; ++i) {
          const page = await get(childOrigin, '/');
          assert.equal(page.status, 200, `request ${i + 1} of 10`);
          assert.equal(page.body.toString(), '<p>page</p>');
        }
      } finally {
        for (const client of slow) {
          client.socket.destroy();
        }
      }
    });

    it('releases every handle of 1,000 aborted downloads, and still serves', async () => {
      assert.deepEqual((await get(childOrigin, '/big.data')).body, big);
      const settled = openFiles();
      let next = 0;
      // A download of which some bytes came, then cut by the browser.
      const abortOne = () => new Promise((done, failed) => {
        let cut = false;
        const request = httpRequest(childOrigin + '/big.data', (response) => {
          if (response.statusCode !== 200) {
            failed(new Error(`answered ${response.statusCode}`));
          }
          response.once('data', () => {
            cut = true;
            request.destroy();
          });
        });
        request.on('error', (error) => (cut ? done() : failed(error)));
        request.on('close', done);
        request.end();
      });
      // Ten at a time: well within the server's 64 files while each is
      // released, far beyond them if any were kept.
      await Promise.all(Array.from({length: 10}, async () => {
        while (next < 1000) {
          ++next;
          await abortOne();
        }
      }));
      await waitUntil('the server back to its open files before the aborts', () => openFiles() <= settled);
      const whole = await get(childOrigin, '/big.data');
      assert.equal(whole.status, 200);
      assert.ok(whole.body.equals(big));
    });
  });
});
