// What every engine must show, at each pixel ratio, with WebGL and without it: the menu drawn
// edge to edge of its 9:16 letterbox (checked on the screenshot's pixels), a tap on PLAY starting
// Stage1 and taps throwing knives; and once per engine: Stage1 won by the game itself
// (?autoplay), the profile kept over a reload, and a start with the server gone.
import fs from 'node:fs';
import path from 'node:path';

import { startServer } from '../serve.mjs';
import { openTab } from './engines.mjs';
import { decodePng, countColours, unlikeShare } from './png.mjs';

const SEED = 4242;
// Below the end-of-stage buttons and above the knife icons, in shares of the game area from its
// bottom left: every tap there is a throw.
const THROW_XS = [0.2, 0.8, 0.5, 0.35, 0.65, 0.28, 0.72, 0.43, 0.57];
const THROW_Y = 0.15;

// Waits in the page until `test` (the source of a function of the game state) holds; the state
// then, or null after `ms`. Polls each frame, or every 50 ms where frames are not drawn.
export function waitInPage(tab, test, ms) {
  return tab.run((src, limit) => new Promise((resolve) => {
    const f = new Function('s', 'return (' + src + ')(s);');
    const end = performance.now() + limit;
    const tick = () => {
      let s = null;
      try {
        s = window.skyblade && window.skyblade.timing.firstFrameMs !== null ? window.skyblade.state() : null;
      } catch (e) {
        s = null;
      }
      if (s && f(s)) resolve(s);
      else if (performance.now() > end) resolve(null);
      else setTimeout(tick, 50);
    };
    tick();
  }), test.toString(), ms);
}

// The canvas, the viewport and the game's 9:16 area in it, in CSS pixels.
export function layout(tab) {
  return tab.run(() => {
    const c = document.getElementById('canvas');
    const r = c.getBoundingClientRect();
    let w = r.width, h = r.height;
    if (w > h * 9 / 16) w = h * 9 / 16; else h = w * 16 / 9;
    return {
      vw: innerWidth, vh: innerHeight, dpr: devicePixelRatio, canvasW: c.width, canvasH: c.height,
      rect: { x: r.left, y: r.top, w: r.width, h: r.height },
      area: { x: r.left + (r.width - w) / 2, y: r.top + (r.height - h) / 2, w, h },
    };
  });
}

// A tap at shares (fx, fy) of the game area, fy from its bottom.
export async function tapShare(tab, fx, fy) {
  const { area } = await layout(tab);
  await tab.tap(area.x + fx * area.w, area.y + (1 - fy) * area.h);
}

// The screenshot's checks: the 9:16 area is drawn to each of its four edges (a thin strip inside
// each edge is nearly nowhere the bars' black), and the bars outside it are plain.
export function pixelCheck(img, l) {
  const k = img.width / l.vw;  // screenshot pixels per CSS pixel
  const a = { x: Math.round(l.area.x * k), y: Math.round(l.area.y * k),
              w: Math.round(l.area.w * k), h: Math.round(l.area.h * k) };
  const strip = Math.max(2, Math.round(3 * k)), inset = Math.max(1, Math.round(k));
  const black = [0, 0, 0];
  const edges = {
    top: unlikeShare(img, a.x + inset, a.y + inset, a.w - 2 * inset, strip, black),
    bottom: unlikeShare(img, a.x + inset, a.y + a.h - inset - strip, a.w - 2 * inset, strip, black),
    left: unlikeShare(img, a.x + inset, a.y + inset, strip, a.h - 2 * inset, black),
    right: unlikeShare(img, a.x + a.w - inset - strip, a.y + inset, strip, a.h - 2 * inset, black),
  };
  const bars = [];
  if (a.y > 4) bars.push(countColours(img, 0, 0, img.width, a.y - 2), countColours(img, 0, a.y + a.h + 2, img.width, img.height));
  if (a.x > 4) bars.push(countColours(img, 0, 0, a.x - 2, img.height), countColours(img, a.x + a.w + 2, 0, img.width, img.height));
  const colours = countColours(img, a.x, a.y, a.w, a.h);
  return { scale: k, edges, bars, colours,
           ok: Object.values(edges).every((v) => v > 0.9) && bars.every((n) => n <= 2) && colours > 50 };
}

function label(tab) {
  return `${tab.engine} ${tab.webgl ? 'WebGL' : '2D canvas'} ratio ${tab.ratio}`;
}

// The first frame of `scene`: { state, trouble }. When it does not come, state is null, the
// tab's console and the page's state are kept in OUT_DIR, and trouble says why in a few words
// for the failing check: the page's first uncaught error, else its text and how far it got.
async function sceneUp(tab, url, outDir, name, scene = 'FirstScene') {
  if (url) await tab.goto(url);
  const state = await waitInPage(tab, new Function('s', `return s.scene === '${scene}';`), 60000);
  if (state) return { state, trouble: '' };
  const page = await tab.run(() => {
    const sky = window.skyblade;
    let frames = null;
    try {
      frames = sky && window.Module && Module._skyblade_frame_stats ? sky.frameStats() : null;
    } catch (e) {
      frames = String(e);
    }
    return {
      text: document.body.innerText, timing: sky && sky.timing, errors: sky && sky.errors && sky.errors(),
      frames, storage: sky && sky.storage(), platform: sky && sky.platform(),
    };
  }).catch((e) => ({ errors: ['the page could not be read: ' + e] }));
  fs.writeFileSync(path.join(outDir, name + '.console.txt'),
                   tab.consoleLines.join('\n') + '\n' + JSON.stringify(page, null, 1) + '\n');
  const error = page.errors && page.errors[0];
  const why = error ? `the page threw: ${error.split('\n').slice(0, 4).join(' | ')}`
                    : `no error; text ${JSON.stringify((page.text || '').trim())}, timing ${JSON.stringify(page.timing)}, ` +
                      `frames ${JSON.stringify(page.frames)}`;
  return { state: null, trouble: ` (it never did: ${why}; see ${name}.console.txt)` };
}

// PLAY, then throws: the short run every engine, ratio and drawing path gets.
export async function shortRun(tab, url, outDir, check, note) {
  const name = `${tab.engine}-${tab.webgl ? 'webgl' : '2d'}-${tab.ratio}`;
  const menu = await sceneUp(tab, url, outDir, name);
  check(menu.state, `${label(tab)}: the menu scene is running${menu.trouble}`);
  // Two seconds of game time: the menu's buttons have grown in.
  check(await waitInPage(tab, (x) => x.frames >= 120, 60000), `${label(tab)}: the menu plays on`);
  const gl = await tab.run(() => !!document.createElement('canvas').getContext('webgl'));
  check(gl === tab.webgl, `${label(tab)}: WebGL is ${gl ? 'there' : 'missing'}, as asked`);
  const l = await layout(tab);
  check(Math.abs(l.rect.w - l.vw) < 1 && Math.abs(l.rect.h - l.vh) < 1 && Math.abs(l.dpr - tab.ratio) < 0.01,
        `${label(tab)}: the canvas fills the ${l.vw}x${l.vh} viewport at pixel ratio ${l.dpr}`);
  // With WebGL the canvas holds every device pixel; the 2D path draws one pixel per CSS pixel
  // (the browser scales it up).
  const perPoint = tab.webgl ? l.dpr : 1;
  check(Math.abs(l.canvasW - Math.round(l.rect.w * perPoint)) <= 1 && Math.abs(l.canvasH - Math.round(l.rect.h * perPoint)) <= 1,
        `${label(tab)}: the canvas is ${l.canvasW}x${l.canvasH} (${perPoint} per CSS pixel)`);
  const file = path.join(outDir, name + '.png');
  fs.writeFileSync(file, await tab.screenshot());
  const px = pixelCheck(decodePng(fs.readFileSync(file)), l);
  note(`${label(tab)}: edges drawn ${Object.entries(px.edges).map(([k, v]) => `${k} ${v.toFixed(2)}`).join(', ')}; ` +
       `bars ${px.bars.join('/')} colours; ${px.colours} colours inside; ${px.scale.toFixed(2)} shot px per CSS px`);
  check(px.ok, `${label(tab)}: the menu is drawn edge to edge of its letterbox, plain bars (${name}.png)`);

  let stage = null;
  for (let attempt = 0; attempt < 8 && !stage; attempt++) {
    const s = await waitInPage(tab, (x) => x.buttons && x.buttons.PlayButton, 5000);
    const [fx, fy] = s ? s.buttons.PlayButton : [0.5, 270 / 1920];
    await tapShare(tab, fx, fy);
    stage = await waitInPage(tab, (x) => x.scene === 'Stage1', 3000);
  }
  check(stage, `${label(tab)}: a tap on PLAY starts Stage1`);
  const ready = await waitInPage(tab, (x) => x.scene === 'Stage1' && x.currentKnifeCount >= 3, 15000);
  check(ready, `${label(tab)}: Stage1 hands out its knives`);
  let thrown = 0;
  for (let i = 0; i < 30 && thrown < 3; i++) {
    const before = (await waitInPage(tab, () => true, 1000)).currentKnifeCount;
    await tapShare(tab, THROW_XS[i % THROW_XS.length], THROW_Y);
    // (A hit may hand knives back, so only each tap's own drop is counted.)
    const fn = new Function('s', `return s.currentKnifeCount < ${before};`);
    if (await waitInPage(tab, fn, 1500)) thrown++;
  }
  check(thrown === 3, `${label(tab)}: taps in the stage throw knives (${thrown} drops of the knife count, each after a tap)`);
}

// Stage1 won by the game itself, the profile over a reload, and a start with the server gone.
export async function longRun(tab, siteDir, outDir, check, note) {
  const server = await startServer(siteDir, Number(process.env.SKYBLADE_TEST_PORT || 0));
  const base = `http://127.0.0.1:${server.address().port}/?seed=${SEED}`;
  const name = `${tab.engine}-${tab.webgl ? 'webgl' : '2d'}-${tab.ratio}-long`;
  try {
    const opened = await sceneUp(tab, base + '&scene=Stage1&autoplay', outDir, name, 'Stage1');
    check(opened.state, `${label(tab)}: Stage1 opens with the game playing itself${opened.trouble}`);
    const won = await waitInPage(tab, (x) => x.stage && x.stage.stageWon && x.coinScore > 0, 120000);
    check(won, `${label(tab)}: the game wins Stage1 by itself (${won && won.coinScore} coins)`);
    // The frames stop (nothing more is written), then everything written reaches IndexedDB.
    await tab.run(() => Module.pauseMainLoop());
    const saved = await tab.run(() => new Promise((resolve) => {
      const end = performance.now() + 20000;
      const tick = () => {
        const st = window.skyblade.storage();
        if (st.writes > 0 && st.synced === st.writes && !st.syncing) resolve(st);
        else if (performance.now() > end) resolve(st);
        else setTimeout(tick, 50);
      };
      tick();
    }));
    check(saved.failures === 0 && saved.synced === saved.writes && saved.writes > 0,
          `${label(tab)}: the profile is in IndexedDB (${saved.writes} writes)`);
    const coins = (await waitInPage(tab, () => true, 1000)).coinScore;

    const reloaded = await sceneUp(tab, base, outDir, name + '-reload');
    const back = reloaded.state;
    check(back && back.coinScore === coins,
          `${label(tab)}: a reload keeps the profile (${back && back.coinScore} of ${coins} coins)${reloaded.trouble}`);

    const controlled = await tab.run(() => new Promise((resolve) => {
      if (!('serviceWorker' in navigator)) { resolve('no service workers'); return; }
      const end = performance.now() + 20000;
      const tick = () => {
        if (navigator.serviceWorker.controller) resolve('controlled');
        else if (performance.now() > end) resolve('not controlled');
        else setTimeout(tick, 50);
      };
      navigator.serviceWorker.ready.then(tick);
    }));
    check(controlled === 'controlled', `${label(tab)}: the offline copy answers for the page (${controlled})`);
    await new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); });
    await tab.reload();
    const up = await sceneUp(tab, null, outDir, name + '-offline');
    const offline = up.state;
    check(offline && offline.coinScore === coins,
          `${label(tab)}: with no server the game starts from its offline copy, profile and all${up.trouble}`);
    note(`${label(tab)}: long run passed`);
  } finally {
    if (server.listening) {
      server.close();
      server.closeAllConnections();
    }
  }
}

// Every short run of one engine and drawing path, one browser per pixel ratio, then the long
// run in a fresh profile if asked.
export async function engineRuns(engine, webgl, ratios, long, { siteDir, outDir, profileDir, check, note }) {
  const server = await startServer(siteDir, Number(process.env.SKYBLADE_TEST_PORT || 0));
  const url = `http://127.0.0.1:${server.address().port}/?seed=${SEED}`;
  const started = Date.now();
  try {
    for (const ratio of ratios) {
      const dir = fs.mkdtempSync(path.join(profileDir, `${engine}-`));
      const tab = await openTab(engine, { ratio, webgl, profileDir: dir });
      try {
        await shortRun(tab, url, outDir, check, note);
      } finally {
        await tab.close();
      }
    }
  } finally {
    server.close();
    server.closeAllConnections();
  }
  if (long) {
    const dir = fs.mkdtempSync(path.join(profileDir, `${engine}-long-`));
    const tab = await openTab(engine, { ratio: ratios[ratios.length - 1], webgl, profileDir: dir });
    try {
      await longRun(tab, siteDir, outDir, check, note);
    } finally {
      await tab.close();
    }
  }
  note(`${engine} ${webgl ? 'WebGL' : '2D canvas'}: ${((Date.now() - started) / 1000).toFixed(1)} s`);
}
