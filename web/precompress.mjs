// Writes NAME.br (brotli, best) and NAME.gz (gzip -9) beside each file of the site that is worth
// compressing, for a host (and web/serve.mjs) to send as they are.
//   node web/precompress.mjs SITE_DIR
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const [siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node web/precompress.mjs SITE_DIR');
  process.exit(2);
}
const SKIP = new Set(['.png', '.br', '.gz']);
for (const name of fs.readdirSync(siteDir).sort()) {
  const file = path.join(siteDir, name);
  if (!fs.statSync(file).isFile() || SKIP.has(path.extname(name))) continue;
  const raw = fs.readFileSync(file);
  const br = zlib.brotliCompressSync(raw, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: zlib.constants.BROTLI_MAX_WINDOW_BITS,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: raw.length,
    },
  });
  fs.writeFileSync(file + '.br', br);
  fs.writeFileSync(file + '.gz', zlib.gzipSync(raw, { level: 9 }));
  console.log(`${name}: ${raw.length} bytes, br ${br.length}, gz ${fs.statSync(file + '.gz').size}`);
}
