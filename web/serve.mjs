// Serves the browser build's folder: the page, the game's JavaScript, wasm and
// data, gzip-compressed for a browser that accepts it (compressed once per
// file version and kept in memory), never caching a stale build.
//
//   node web/serve.mjs --dir build-web/src/app [--address 127.0.0.1] [--port 8080]
//   import {serve} from './serve.mjs'; const s = await serve(dir, '127.0.0.1', 0); s.port; s.close();
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import {fileURLToPath} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json', '.ico': 'image/x-icon',
};
const compressible = new Set(['.html', '.js', '.wasm', '.data', '.json']);

export function serve(dir, address = '127.0.0.1', port = 8080) {
  const root = path.resolve(dir);
  const packed = new Map();  // path -> {mtime, size, gz}
  const server = http.createServer((req, res) => {
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      res.writeHead(400).end('bad address');
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    // Nothing outside the folder, whatever the address says.
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end('outside the served folder');
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
        return;
      }
      const ext = path.extname(file);
      const headers = {'Content-Type': types[ext] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
      const gzip = compressible.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      if (!gzip) {
        headers['Content-Length'] = st.size;
        res.writeHead(200, headers);
        if (req.method === 'HEAD') return res.end();
        fs.createReadStream(file).pipe(res);
        return;
      }
      let entry = packed.get(file);
      if (!entry || entry.mtime !== st.mtimeMs || entry.size !== st.size) {
        entry = {mtime: st.mtimeMs, size: st.size, gz: zlib.gzipSync(fs.readFileSync(file), {level: 9})};
        packed.set(file, entry);
      }
      headers['Content-Encoding'] = 'gzip';
      headers['Content-Length'] = entry.gz.length;
      headers['Vary'] = 'Accept-Encoding';
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : entry.gz);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, address, () => {
      resolve({port: server.address().port, address, close: () => new Promise(r => server.close(r))});
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const opt = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
  };
  const dir = opt('--dir', '.');
  const address = opt('--address', '127.0.0.1');
  const port = Number(opt('--port', '8080'));
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`serve: --port must be 0 to 65535, not ${opt('--port')}`);
    process.exit(2);
  }
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`serve: no index.html in ${dir}: build first (scripts/web --build-only)`);
    process.exit(1);
  }
  serve(dir, address, port).then(s => {
    const host = address.includes(':') ? `[${address}]` : address;
    console.log(`Longhaul is served at http://${host}:${s.port}/ (Ctrl+C stops)`);
  }, e => {
    console.error(`serve: cannot listen on ${address}:${port}: ${e.message}`);
    process.exit(1);
  });
}
