// A small static server for the browser build, on 127.0.0.1 only. It answers as a real host
// does: a file's precompressed copy beside it (NAME.br, NAME.gz, made by the build) goes to a
// client whose Accept-Encoding takes it, brotli first; a file without one is compressed once at
// start. So the browser test measures the download a player gets.
//   node web/serve.mjs SITE_DIR [PORT]     (PORT 0: any free port; the URL is printed)
import crypto from 'node:crypto';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
  '.png': 'image/png',
};
// Already compressed: sent as they are.
const STORED = new Set(['.png']);
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

/// The codings a request's Accept-Encoding takes (q > 0), e.g. "gzip, deflate, br;q=0.9".
export function acceptedEncodings(header) {
  const taken = new Set();
  for (const part of (header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
  }
  return taken;
}

export function startServer(siteDir, port = 0) {
  const root = path.resolve(siteDir);
  // Each file's body per coding, read (or compressed) once at start: a first request must not
  // wait for it. The precompressed copies are not served under their own names.
  const files = new Map();
  for (const entry of fs.readdirSync(root, { withFileTypes: true })) {
    const ext = path.extname(entry.name);
    if (!entry.isFile() || ext === '.br' || ext === '.gz') continue;
    const file = path.join(root, entry.name);
    const raw = fs.readFileSync(file);
    const bodies = { identity: raw };
    if (!STORED.has(ext)) {
      for (const [coding, suffix] of ENCODINGS) {
        const copy = file + suffix;
        if (fs.existsSync(copy)) bodies[coding] = fs.readFileSync(copy);
      }
      if (!bodies.gzip) bodies.gzip = zlib.gzipSync(raw, { level: 9 });
    }
    const tag = crypto.createHash('sha1').update(raw).digest('hex').slice(0, 20);
    files.set('/' + entry.name, { type: TYPES[ext] || 'application/octet-stream', bodies, tag });
  }
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = files.get(path.posix.normalize(name));
    if (!file) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      return;
    }
    const taken = acceptedEncodings(req.headers['accept-encoding']);
    const coding = ENCODINGS.map(([c]) => c).find((c) => file.bodies[c] && taken.has(c)) || 'identity';
    // Revalidated on every use; unchanged files come back as 304 (the offline copy's install
    // then costs no second download). Each coding is its own representation, with its own tag.
    const etag = '"' + file.tag + (coding === 'identity' ? '' : '-' + coding) + '"';
    const headers = {
      'Content-Type': file.type,
      'Cache-Control': 'no-cache',
      'ETag': etag,
      'Vary': 'Accept-Encoding',
    };
    if (req.headers['if-none-match'] === etag) {
      res.writeHead(304, headers);
      res.end();
      return;
    }
    const body = file.bodies[coding];
    if (coding !== 'identity') headers['Content-Encoding'] = coding;
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [siteDir, port] = process.argv.slice(2);
  if (!siteDir) {
    console.error('usage: node web/serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const server = await startServer(siteDir, Number(port || 8080));
  console.log(`Skyblade on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
