// The browser build in the browser's language: Chromium started with --lang=de (its
// navigator.languages) shows the menu in German. Writes a screenshot per language and fails if
// the German and the English menus draw the same picture where PLAY / SPIELEN is.
//   node web/test/language_check.mjs SITE_DIR OUT_DIR [PORT]
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const [site, out, port = '8160'] = process.argv.slice(2);
fs.mkdirSync(out, { recursive: true });
const server = spawn('node', [path.join(path.dirname(new URL(import.meta.url).pathname), '..', 'serve.mjs'), site, port],
  { stdio: 'inherit' });
const url = `http://127.0.0.1:${port}/`;

async function menuIn(lang) {
  const args = ['--no-first-run', '--disable-background-networking', `--lang=${lang}`, `--accept-lang=${lang}`,
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.SKYBLADE_CHROMIUM || '/usr/bin/chromium', headless: true, args,
    env: { ...process.env, LANG: `${lang}.UTF-8`, LANGUAGE: lang },
  });
  try {
    const page = await browser.newPage();
    page.on('console', (m) => console.log(`[${lang} ${m.type()}] ${m.text()}`));
    page.on('pageerror', (e) => console.log(`[${lang} pageerror] ${e.message}`));
    await page.setViewport({ width: 405, height: 720 });
    for (let i = 0; i < 100; ++i) {  // the server may still be starting
      try { await page.goto(url, { waitUntil: 'load' }); break; } catch { await new Promise((r) => setTimeout(r, 100)); }
    }
    const languages = await page.evaluate(() => navigator.languages.join(':'));
    // The menu is up once the game reports its scene and has run its entrance.
    const deadline = Date.now() + 60000;
    for (;;) {
      const s = await page.evaluate(() => { try { return window.skyblade.state(); } catch { return null; } });
      if (s && s.scene === 'FirstScene' && s.frames > 150) break;
      if (Date.now() > deadline) throw new Error(`${lang}: no menu within 60 s`);
      await new Promise((r) => setTimeout(r, 100));
    }
    const file = path.join(out, `menu-${lang}.png`);
    await page.screenshot({ path: file });
    console.log(`${lang}: navigator.languages ${languages}, ${file}`);
    return fs.readFileSync(file);
  } finally {
    await browser.close();
  }
}

try {
  const de = await menuIn('de');
  const en = await menuIn('en-US');
  if (de.equals(en)) throw new Error('FAIL: the German menu looks like the English one');
  console.log('ok: the menu follows the browser language');
} finally {
  server.kill();
}
