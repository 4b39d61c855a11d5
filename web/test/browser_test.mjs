// Plays the browser build in Debian's Chromium (headless, software WebGL) emulating a phone:
// the menu appears, a tap on PLAY starts Stage1, taps throw knives, a second tab is refused; the
// game then plays Stage1 by itself (?autoplay) to win coins, and after the browser is closed and
// opened again on the same profile the coins are still there, also with the server gone.
// A PLAY tapped while the stage maps are held back waits for them without a game step.
// Also measures the download, the time to the first menu frame and the game's work per frame.
// Then the page's manners (manners_checks.mjs) and every engine at each pixel ratio, with WebGL
// and without (engine_checks.mjs): Chromium, Firefox and WebKitGTK. Firefox with WebGL and
// WebKitGTK need an X display (DISPLAY; scripts/web.sh starts Xvfb).
//   node web/test/browser_test.mjs SITE_DIR OUT_DIR
//   SKYBLADE_ENGINES=chromium,firefox,webkit (the default) picks the engines.
// Every wait is on the page's state, with a time limit; no step sleeps for a fixed time.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

import { startServer } from '../serve.mjs';
import { engineRuns } from './engine_checks.mjs';
import { state, waitForState } from './game_page.mjs';
import { chromiumArgs } from './engines.mjs';
import { mannersRuns } from './manners_checks.mjs';
import { decodePng, countColours } from './png.mjs';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node web/test/browser_test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true };
const USER_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 ' +
                   '(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
const SEED = 4242;
// Reference canvas of the game's UI: 1080x1920, points given from the bottom left (UI y is up).
const PLAY_BUTTON = [540, 270];  // FirstScene.json: PlayButton, anchor (0.5, 0), offset (0, 270)
// Below the end-of-stage buttons and above the knife icons: every tap there is a throw.
const THROW_XS = [220, 860, 540, 380, 700, 300, 780, 460, 620];
const THROW_Y = 290;

const log = [];
function note(line) {
  console.log('browser test: ' + line);
  log.push(line);
}
function check(condition, what) {
  if (!condition) throw new Error('FAIL: ' + what);
  note('ok: ' + what);
}

async function launch(profileDir) {
  const args = chromiumArgs(true);
  return puppeteer.launch({
    executablePath: process.env.SKYBLADE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profileDir,
    args,
    protocolTimeout: 60000,
  });
}

// Opens the game in a new tab and waits for its first frame. Returns the page and what the
// network carried until then (bytes as transferred, i.e. compressed).
async function openGame(browser, url, name) {
  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: USER_AGENT });
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => consoleLines.push(`[pageerror] ${e.message}`));
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const transfers = new Map();
  cdp.on('Network.responseReceived', (e) => transfers.set(e.requestId, { url: e.response.url, bytes: 0 }));
  cdp.on('Network.loadingFinished', (e) => {
    const t = transfers.get(e.requestId);
    if (t) t.bytes = e.encodedDataLength;
  });
  const saveConsole = () => fs.writeFileSync(path.join(outDir, name + '.console.txt'), consoleLines.join('\n') + '\n');
  try {
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.skyblade && window.skyblade.timing.firstFrameMs !== null,
                               { timeout: 30000, polling: 50 });
  } catch (e) {
    saveConsole();
    throw new Error(`no first frame in ${name}: ${e.message} (see ${name}.console.txt)`);
  }
  const timing = await page.evaluate(() => window.skyblade.timing);
  const firstFrameMs = timing.firstFrameMs;
  note(`${name}: ` + Object.entries(timing).map(([k, v]) => `${k} ${Math.round(v)} ms`).join(', '));
  const transferred = [...transfers.values()];
  return { page, firstFrameMs, transferred, saveConsole };
}

// The game's 9:16 area inside the canvas, in CSS pixels, and a tap at a reference point.
async function gameArea(page) {
  return page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    let w = r.width, h = r.height;
    if (w > h * 9 / 16) w = h * 9 / 16; else h = w * 16 / 9;
    return { x: r.left + (r.width - w) / 2, y: r.top + (r.height - h) / 2, w, h };
  });
}
async function tapAt(page, [refX, refY]) {
  const a = await gameArea(page);
  await page.touchscreen.tap(a.x + refX * a.w / 1080, a.y + (1920 - refY) * a.h / 1920);
}

async function screenshot(page, name) {
  const file = path.join(outDir, name + '.png');
  await page.screenshot({ path: file });
  return decodePng(fs.readFileSync(file));
}

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

// A PLAY tapped before the stages came (their file held back): the stage's load waits, with no
// game step meanwhile, and Stage1 starts once the file is let through.
async function playBeforeTheStagesCame(url) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'skyblade-late-'));
  const browser = await launch(dir);
  try {
    const page = await browser.newPage();
    await page.emulate({ viewport: PHONE, userAgent: USER_AGENT });
    await page.setBypassServiceWorker(true);  // its offline copy would answer past the hold
    await page.setRequestInterception(true);
    let letThrough;
    const held = new Promise((resolve) => { letThrough = resolve; });
    let asked = false;
    page.on('request', (req) => {
      if (new URL(req.url()).pathname.endsWith('/skyblade-stages.json')) {
        asked = true;
        held.then(() => req.continue());
      } else {
        req.continue();
      }
    });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.skyblade && window.skyblade.timing.firstFrameMs !== null,
                               { timeout: 30000, polling: 50 });
    // Waiting: 30 display frames in a row without a game step (the idle menu steps every sixth).
    const stepless = () => page.waitForFunction(() => new Promise((resolve) => {
      const f0 = window.skyblade.state().frames;
      let n = 0;
      const tick = () => {
        if (window.skyblade.state().frames !== f0) resolve(false);
        else if (++n >= 30) resolve(true);
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    }), { timeout: 8000 }).then(() => true, () => false);
    let waiting = false;
    for (let attempt = 0; attempt < 8 && !waiting; attempt++) {
      await tapAt(page, PLAY_BUTTON);
      waiting = await stepless();
    }
    const during = await state(page);
    check(asked && waiting && during.scene !== 'Stage1',
          `a PLAY before the stages came waits for them, the game not stepping (scene ${during.scene})`);
    letThrough();
    const stage = await waitForState(page, (st) => st.scene === 'Stage1', 20000);
    check(stage, 'once the stages come, the waiting PLAY starts Stage1');
  } finally {
    await browser.close().catch(() => {});
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  const server = await startServer(siteDir, Number(process.env.SKYBLADE_TEST_PORT || 0));
  const url = `http://127.0.0.1:${server.address().port}/?seed=${SEED}`;
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'skyblade-chromium-'));
  const figures = {};
  const started = Date.now();
  let browser;
  try {
    // ---- first visit ---------------------------------------------------------------------------
    browser = await launch(profileDir);
    const first = await openGame(browser, url, 'first');
    const { page } = first;
    figures.firstMenuFrameMs = Math.round(first.firstFrameMs);
    figures.downloadBytes = first.transferred.reduce((n, t) => n + t.bytes, 0);
    figures.downloadFiles = first.transferred.map((t) => `${path.basename(new URL(t.url).pathname) || '/'} ${t.bytes}`);
    note(`first menu frame ${figures.firstMenuFrameMs} ms after navigation; ` +
         `${figures.downloadBytes} bytes transferred`);

    const canvas = await page.evaluate(() => {
      const c = document.getElementById('canvas');
      const r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height, dpr: devicePixelRatio,
               touchAction: getComputedStyle(c).touchAction };
    });
    check(Math.abs(canvas.cssW - PHONE.width) < 1 && Math.abs(canvas.cssH - PHONE.height) < 1,
          `the canvas fills the ${PHONE.width}x${PHONE.height} viewport (${canvas.cssW}x${canvas.cssH})`);
    check(Math.abs(canvas.w - canvas.cssW * canvas.dpr) <= 1 && Math.abs(canvas.h - canvas.cssH * canvas.dpr) <= 1,
          `the canvas is drawn at the pixel ratio ${canvas.dpr} (${canvas.w}x${canvas.h})`);
    check(canvas.touchAction === 'none', 'the canvas takes touches itself (touch-action: none)');

    const menuState = await waitForState(page, (s) => s.scene === 'FirstScene', 5000);
    check(menuState, 'the menu scene is running');
    const area = await gameArea(page);
    const dpr = PHONE.deviceScaleFactor;
    const inArea = (img) => countColours(img, Math.round(area.x * dpr), Math.round(area.y * dpr),
                                         Math.round(area.w * dpr), Math.round(area.h * dpr));
    const menuShot = await screenshot(page, 'menu');
    const menuColours = inArea(menuShot);
    check(menuColours > 50, `the menu is drawn (${menuColours} colours in the game area)`);
    const bars = countColours(menuShot, 0, 0, menuShot.width, Math.floor(area.y * dpr) - 2);
    check(bars <= 2, `the letterbox bars above the 9:16 area are plain (${bars} colours)`);

    // ---- a second tab on the same profile is refused --------------------------------------------
    const second = await browser.newPage();
    await second.emulate({ viewport: PHONE, userAgent: USER_AGENT });
    await second.goto(url, { waitUntil: 'domcontentloaded' });
    await second.waitForFunction(() => document.getElementById('message').style.display === 'block',
                                 { timeout: 10000 });
    const refused = await second.evaluate(() => ({
      text: document.getElementById('message').textContent,
      started: document.querySelector('script[src="skyblade.js"]') !== null,
    }));
    check(/already open/.test(refused.text) && !refused.started,
          `a second tab does not start the game: "${refused.text}"`);
    await second.close();

    // ---- PLAY (the first tap also unlocks the sound) --------------------------------------------
    // Headless Chromium lets sound start without a gesture; a phone does not. The context is
    // suspended here, as a phone would have it, before anything touched the page.
    const audioState = () => page.evaluate(() => Module.SDL2.audioContext && Module.SDL2.audioContext.state);
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    const soundBefore = await audioState();
    check(soundBefore === 'suspended', `the sound is held until a gesture (${soundBefore})`);
    let stage = null;
    for (let attempt = 0; attempt < 8 && !stage; attempt++) {
      await tapAt(page, PLAY_BUTTON);
      stage = await waitForState(page, (s) => s.scene === 'Stage1', 3000);
    }
    check(stage, 'a tap on PLAY starts Stage1');
    const soundAfter = await page.waitForFunction(
      () => Module.SDL2.audioContext.state === 'running', { timeout: 5000 }).then(() => 'running', () => audioState());
    check(soundAfter === 'running', `the first tap unlocked the sound (${soundAfter})`);

    // ---- throwing ------------------------------------------------------------------------------
    // The stage hands out its knives once it is set up.
    const ready = await waitForState(page, (x) => x.scene === 'Stage1' && x.currentKnifeCount >= 3, 10000);
    check(ready, `Stage1 hands out its knives (${ready && ready.currentKnifeCount})`);
    const startKnives = ready.currentKnifeCount;
    let s = ready, thrown = 0;  // throws seen: a drop of the knife count right after a tap
    for (let i = 0; i < 40 && thrown < 3; i++) {
      const before = await state(page);
      await tapAt(page, [THROW_XS[i % THROW_XS.length], THROW_Y]);
      s = await waitForState(page, (x) => x.currentKnifeCount < before.currentKnifeCount, 1500) ||
          await state(page);
      if (s.currentKnifeCount < before.currentKnifeCount) thrown++;
      if (thrown === 1 && !fs.existsSync(path.join(outDir, 'stage.png'))) await screenshot(page, 'stage');
    }
    note(`knives ${startKnives} -> ${s.currentKnifeCount} after ${thrown} throws; ` +
         `hits ${s.correctHits}, score ${s.currentScore}`);
    // (A hit may hand knives back, so only each tap's own drop is counted.)
    check(thrown === 3, 'taps in the stage throw knives (three drops of the knife count, each after a tap)');
    const later = await waitForState(page, (x) => x.frames >= s.frames + 30, 5000);
    check(later && later.scene === 'Stage1', 'the stage plays on after the throws');

    // ---- hidden and shown again: the game pauses, then plays on -----------------------------------
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 5000 });
    const hiddenAt = await state(page);
    await page.bringToFront();
    await other.close();
    await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 5000 });
    const resumed = await waitForState(page, (x) => x.frames >= hiddenAt.frames + 30, 5000);
    check(resumed && resumed.scene === 'Stage1', 'after the page was hidden and shown again the stage plays on');

    first.saveConsole();
    await browser.close();
    browser = null;

    // ---- coins: the game plays Stage1 by itself and is paid -------------------------------------
    browser = await launch(profileDir);
    const bot = await openGame(browser, url + '&scene=Stage1&autoplay', 'autoplay');
    const paid = await waitForState(bot.page, (x) => x.coinScore > 0, 60000);
    check(paid, `coins are won in Stage1 (${paid && paid.coinScore})`);
    // The game's own work per frame over the last 1024 frames of ten seconds or more of play.
    await waitForState(bot.page, (x) => x.frames >= 600, 60000);
    const stats = await bot.page.evaluate(() => window.skyblade.frameStats());
    figures.frameWorkMedianMs = stats.workMedianMs;
    figures.frameWorkP95Ms = stats.workP95Ms;
    figures.frameWorkMaxMs = stats.workMaxMs;
    figures.frameSamples = stats.samples;
    note(`game work per frame over ${stats.samples} frames: median ${stats.workMedianMs.toFixed(3)} ms, ` +
         `95th percentile ${stats.workP95Ms.toFixed(3)} ms, max ${stats.workMaxMs.toFixed(3)} ms`);

    // The frames stop (nothing more is written), then everything written reaches IndexedDB
    // before the browser goes.
    await bot.page.evaluate(() => Module.pauseMainLoop());
    const saved = await bot.page.waitForFunction(() => {
      const st = window.skyblade.storage();
      return st.loaded && st.writes > 0 && st.synced === st.writes && !st.syncing ? st : null;
    }, { timeout: 15000, polling: 50 }).then((h) => h.jsonValue());
    const coinsKept = (await state(bot.page)).coinScore;
    check(saved.failures === 0 && coinsKept > 0,
          `the profile is in IndexedDB (${saved.writes} writes, no failures, ${coinsKept} coins)`);
    bot.saveConsole();
    await browser.close();
    browser = null;

    // While the server is still up (the offline check below ends it).
    await playBeforeTheStagesCame(url);

    // ---- the browser again, same profile ---------------------------------------------------------
    browser = await launch(profileDir);
    const again = await openGame(browser, url, 'again');
    figures.secondMenuFrameMs = Math.round(again.firstFrameMs);
    const back = await waitForState(again.page, (x) => x.scene === 'FirstScene', 5000);
    check(back && back.coinScore === coinsKept,
          `the coins are still there after a browser restart (${back && back.coinScore} of ${coinsKept})`);
    note(`second start: first menu frame ${figures.secondMenuFrameMs} ms; ` +
         `${again.transferred.reduce((n, t) => n + t.bytes, 0)} bytes over the network`);

    // ---- offline: the server goes, the page starts from its offline copy --------------------------
    check(await again.page.evaluate(() => navigator.serviceWorker.controller !== null),
          'the offline copy answers for the page');
    await new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); });
    await again.page.reload({ waitUntil: 'domcontentloaded' });
    const offline = await again.page.waitForFunction(
      () => window.skyblade && window.skyblade.timing.firstFrameMs !== null ? window.skyblade.state() : null,
      { timeout: 30000, polling: 50 }).then((h) => h.jsonValue(), () => null);
    check(offline && offline.coinScore === coinsKept, 'with no server the game starts from its offline copy, profile and all');
    again.saveConsole();
    await browser.close();
    browser = null;

    // ---- figures ---------------------------------------------------------------------------------
    figures.siteGzipBytes = fs.readdirSync(siteDir)
      .filter((f) => !f.endsWith('.png'))
      .reduce((n, f) => n + gzipSize(path.join(siteDir, f)), 0) +
      fs.readdirSync(siteDir).filter((f) => f.endsWith('.png'))
        .reduce((n, f) => n + fs.statSync(path.join(siteDir, f)).size, 0);
    figures.chromiumFullRunSeconds = Math.round((Date.now() - started) / 1000);

    // ---- the page's manners, then every engine ---------------------------------------------------
    const context = { siteDir, outDir, profileDir, check, note };
    let at = Date.now();
    await mannersRuns(context);
    figures.mannersSeconds = Math.round((Date.now() - at) / 1000);
    const engines = (process.env.SKYBLADE_ENGINES || 'chromium,firefox,webkit').split(',');
    // The long run (a stage won, a reload, offline) once per engine, on one drawing path each;
    // the full run above is Chromium's with WebGL. GTK scales by whole numbers only: WebKitGTK
    // is checked at ratios 1 and 2.
    const plan = [
      ['chromium', true, [1, 2, 2.6], false], ['chromium', false, [1, 2, 2.6], true],
      ['firefox', true, [1, 2, 2.6], true], ['firefox', false, [1, 2, 2.6], false],
      ['webkit', true, [1, 2], false], ['webkit', false, [1, 2], true],
    ];
    for (const [engine, webgl, ratios, long] of plan) {
      if (!engines.includes(engine)) continue;
      at = Date.now();
      await engineRuns(engine, webgl, ratios, long, context);
      figures[`${engine}${webgl ? 'WebGL' : '2D'}Seconds`] = Math.round((Date.now() - at) / 1000);
    }
    fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
    note('figures: ' + JSON.stringify(figures));
    note('PASS');
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (server.listening) server.close();
    fs.rmSync(profileDir, { recursive: true, force: true });
    fs.writeFileSync(path.join(outDir, 'log.txt'), log.join('\n') + '\n');
  }
}

main().catch((e) => {
  console.error('browser test: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
