// What the browser tests share: the native game run as a tool, Chromium launched as a phone, a
// page of the game opened and read through window.skyblade, taps on the game's buttons where the
// game says they are. Every wait is on the page's state or on a file, with a time limit.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const ASSETS = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../assets');
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true };

// ---- the native game -----------------------------------------------------------------------------
export function runNative(nativeGame, ...args) {
  return execFileSync(nativeGame, ['--quiet', '--assets', ASSETS, ...args],
                      { encoding: 'utf8', env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_VIDEODRIVER: 'dummy' } });
}
// ---- the browser ----------------------------------------------------------------------------------
export async function launch(profileDir) {
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--no-first-run', '--no-default-browser-check', '--use-angle=swiftshader',
                '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.SKYBLADE_CHROMIUM || '/usr/bin/chromium',
    headless: true, userDataDir: profileDir, args, protocolTimeout: 60000,
  });
}

// A page of the game at `url`, once its first frame is shown; `prepare` runs before the page
// loads (scripts for every new document). Its console goes to OUT_DIR/NAME.console.txt on
// page.saveConsole().
export async function openGame(browser, url, name, outDir, prepare = null) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  await page.emulate({ viewport: PHONE, userAgent: 'Mozilla/5.0 (Linux; Android 14) Mobile' });
  const lines = [];
  page.on('console', (m) => lines.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => lines.push(`[pageerror] ${e.message}`));
  page.saveConsole = () => fs.writeFileSync(path.join(outDir, name + '.console.txt'), lines.join('\n') + '\n');
  await page.goto(url, { waitUntil: 'domcontentloaded' });
  try {
    await page.waitForFunction(() => window.skyblade && window.skyblade.timing.firstFrameMs !== null,
                               { timeout: 30000, polling: 50 });
  } catch (e) {
    page.saveConsole();
    throw new Error(`no first frame in ${name}: ${e.message}`);
  }
  return page;
}

export const state = (page) => page.evaluate(() => window.skyblade.state());
export async function waitForState(page, test, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    const s = await state(page);
    if (test(s)) return s;
    if (Date.now() > deadline) return null;
    await page.waitForFunction((f) => window.skyblade.state().frames > f, { timeout: ms, polling: 'raf' }, s.frames);
  }
}

// A tap on a usable button of the game, where the game says it is (shares of the game area
// from its bottom left corner).
export async function tapButton(page, name) {
  // Where it rests: a panel that opens moves its buttons while it grows.
  let s = null;
  for (let tries = 0; tries < 50; tries++) {
    const a = await waitForState(page, (x) => x.buttons && x.buttons[name], 5000);
    if (!a) break;
    const b = await waitForState(page, (x) => x.frames >= a.frames + 10, 5000);
    if (b && b.buttons[name] && b.buttons[name].join() === a.buttons[name].join()) {
      s = b;
      break;
    }
  }
  if (!s) throw new Error(`FAIL: the button ${name} is not shown`);
  const [fx, fy] = s.buttons[name];
  const a = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    let w = r.width, h = r.height;
    if (w > h * 9 / 16) w = h * 9 / 16; else h = w * 16 / 9;
    return { x: r.left + (r.width - w) / 2, y: r.top + (r.height - h) / 2, w, h };
  });
  await page.touchscreen.tap(a.x + fx * a.w, a.y + (1 - fy) * a.h);
}

// Everything the game wrote is in IndexedDB.
export async function synced(page) {
  return page.waitForFunction(() => {
    const st = window.skyblade.storage();
    return st.loaded && st.writes > 0 && st.synced === st.writes && !st.syncing ? st : null;
  }, { timeout: 15000, polling: 50 }).then((h) => h.jsonValue());
}

export async function waitForFile(file, ms) {
  const deadline = Date.now() + ms;
  while (!fs.existsSync(file)) {
    if (Date.now() > deadline) return false;
    await new Promise((r) => setTimeout(r, 50));  // polling for the download, not a fixed wait
  }
  return true;
}
