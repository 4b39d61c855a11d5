// The browser build's performance on a phone's terms, each figure beside its yardstick measured
// in the same run: a page that draws one WebGL quad per frame (and, for a hidden game, a blank
// page). Headless Chromium as a 412x915 phone at pixel ratio 2.6 with touch; slow 4G and the
// CPU slowdown are Chromium's own emulation (CDP). Medians of BENCH_RUNS runs (default 3).
//   node web/test/bench.mjs SITE_DIR OUT_DIR [NATIVE_ROWS_JSON]
// Prints a Markdown table and writes OUT_DIR/bench.json. Servers listen on 127.0.0.1:8120-8121 (SKYBLADE_BENCH_PORT moves them).
// NATIVE_ROWS_JSON (from scripts/web.sh bench) holds the native rows measured in the same run.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { startServer } from '../serve.mjs';

const [siteDir, outDir, nativeFile] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node web/test/bench.mjs SITE_DIR OUT_DIR [NATIVE_ROWS_JSON]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const RUNS = Number(process.env.BENCH_RUNS || 3);
// SKYBLADE_BENCH_PORT: the site's port, the yardstick's the next one.
const SITE_PORT = Number(process.env.SKYBLADE_BENCH_PORT || 8120), YARDSTICK_PORT = SITE_PORT + 1;
const PHONE = { width: 412, height: 915, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true };
const USER_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 ' +
                   '(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';
// Chromium's "Slow 4G" preset as the issue gives it: 1.6 Mbit/s down, 150 ms round trip.
const SLOW_4G = { offline: false, download: 1.6e6 / 8, upload: 0.75e6 / 8, latency: 150 };
const SEED = 4242;

// The yardstick: one WebGL quad drawn on every frame, full screen at the device's pixel ratio.
const QUAD_PAGE = `<!doctype html><html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>quad</title>
<style>html,body{margin:0;height:100%;background:#000;overflow:hidden}
canvas{position:fixed;left:0;top:0;width:100vw;height:100vh;display:block}</style></head>
<body><canvas id="c"></canvas><script>
const c = document.getElementById('c');
c.width = Math.round(innerWidth * devicePixelRatio); c.height = Math.round(innerHeight * devicePixelRatio);
const gl = c.getContext('webgl');
const sh = (type, src) => { const s = gl.createShader(type); gl.shaderSource(s, src); gl.compileShader(s); return s; };
const p = gl.createProgram();
gl.attachShader(p, sh(gl.VERTEX_SHADER, 'attribute vec2 a; void main() { gl_Position = vec4(a * 0.5, 0.0, 1.0); }'));
gl.attachShader(p, sh(gl.FRAGMENT_SHADER, 'precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.8, 0.3, 1.0); }'));
gl.linkProgram(p); gl.useProgram(p);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
window.quad = { firstFrameMs: null, drawn: 0 };
function frame() {
  gl.viewport(0, 0, c.width, c.height); gl.clearColor(0.05, 0.06, 0.18, 1); gl.clear(gl.COLOR_BUFFER_BIT);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  window.quad.drawn++;
  if (window.quad.firstFrameMs === null) window.quad.firstFrameMs = performance.now();
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>
`;

// Frame deltas as the page sees them (requestAnimationFrame), recorded while window.deltaLog.on.
const DELTA_RECORDER = `
window.deltaLog = { on: false, deltas: [] };
(function () {
  let last;
  function tick(t) {
    if (last !== undefined && window.deltaLog.on) window.deltaLog.deltas.push(t - last);
    last = t;
    requestAnimationFrame(tick);
  }
  requestAnimationFrame(tick);
})();`;

// ---- numbers -----------------------------------------------------------------------------------
const median = (xs) => {
  const v = xs.filter((x) => Number.isFinite(x)).sort((a, b) => a - b);
  if (!v.length) return NaN;
  return v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
};
const quantile = (xs, q) => {
  const v = [...xs].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(q * (v.length - 1)))] : NaN;
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));  // a measuring window, not a wait

// ---- the machine and the browser's processes ------------------------------------------------
function cpuCounters() {
  const f = fs.readFileSync('/proc/stat', 'utf8').split('\n')[0].trim().split(/\s+/).slice(1).map(Number);
  return { idle: f[3] + f[4], total: f.reduce((a, b) => a + b, 0) };
}
const HZ = 100;  // Linux's USER_HZ for /proc/*/stat
function processTree(root) {
  const parent = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const st = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      parent.set(Number(d), Number(st.slice(st.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const tree = new Set([root]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, ppid] of parent) if (!tree.has(pid) && tree.has(ppid)) { tree.add(pid); grew = true; }
  }
  return tree;
}
// CPU milliseconds used so far by the browser and every process it started.
function browserCpuMs(browser) {
  let ticks = 0;
  for (const pid of processTree(browser.process().pid)) {
    try {
      const st = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = st.slice(st.lastIndexOf(')') + 2).split(' ');
      ticks += Number(f[11]) + Number(f[12]);
    } catch { /* gone */ }
  }
  return ticks * 1000 / HZ;
}
async function cpuPerSecond(browser, seconds) {
  const a = browserCpuMs(browser);
  await sleep(seconds * 1000);
  return (browserCpuMs(browser) - a) / seconds;
}

// ---- the browser -----------------------------------------------------------------------------
async function launch() {
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'skyblade-bench-'));
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--no-default-browser-check',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.SKYBLADE_CHROMIUM || '/usr/bin/chromium',
    headless: true, userDataDir: profileDir, args, protocolTimeout: 120000,
  });
  browser.profileDir = profileDir;
  return browser;
}
async function close(browser) {
  await browser.close().catch(() => {});
  fs.rmSync(browser.profileDir, { recursive: true, force: true });
}

// A phone tab with the given slowdowns; `recordDeltas` adds the frame-delta recorder.
async function phonePage(browser, { network, cpu, recordDeltas } = {}) {
  const page = await browser.newPage();
  await page.emulate({ viewport: PHONE, userAgent: USER_AGENT });
  if (network) await page.emulateNetworkConditions(network);
  if (cpu) await page.emulateCPUThrottling(cpu);
  if (recordDeltas) await page.evaluateOnNewDocument(DELTA_RECORDER);
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  page.transfers = [];
  const byId = new Map();
  cdp.on('Network.responseReceived', (e) => {
    byId.set(e.requestId, { url: e.response.url, fromCache: e.response.fromServiceWorker || e.response.fromDiskCache });
  });
  cdp.on('Network.loadingFinished', (e) => {
    const t = byId.get(e.requestId);
    if (t) page.transfers.push({ ...t, bytes: e.encodedDataLength, at: e.timestamp });
  });
  return page;
}

const GAME_READY = () => window.skyblade && window.skyblade.timing.firstFrameMs !== null;
const QUAD_READY = () => window.quad && window.quad.firstFrameMs !== null;

// Navigation to the game's first menu frame: when the loading screen was painted, when the first
// frame came, and the bytes that came over the network before it (compressed, as transferred).
async function gameFirstFrame(browser, url, opts) {
  const page = await phonePage(browser, opts);
  await page.goto(url, { waitUntil: 'domcontentloaded', timeout: 120000 });
  await page.waitForFunction(GAME_READY, { timeout: 120000, polling: 20 });
  const t = await page.evaluate(() => {
    const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    const first = window.skyblade.timing.firstFrameMs;
    const entries = [performance.getEntriesByType('navigation')[0], ...performance.getEntriesByType('resource')];
    const before = entries.filter((e) => e && e.responseEnd <= first);
    return {
      paintMs: paint ? paint.startTime : NaN,
      firstFrameMs: first,
      bytes: before.reduce((n, e) => n + (e.transferSize || 0), 0),
      files: before.map((e) => [e.entryType === 'navigation' ? 'page' : e.name.split('/').pop(), e.transferSize || 0]),
      timing: window.skyblade.timing,
    };
  });
  t.networkBytes = page.transfers.filter((x) => !x.fromCache).reduce((n, x) => n + x.bytes, 0);
  return { page, ...t };
}
async function quadFirstFrame(browser, url, opts) {
  const page = await phonePage(browser, opts);
  await page.goto(url, { waitUntil: 'domcontentloaded', timeout: 120000 });
  await page.waitForFunction(QUAD_READY, { timeout: 60000, polling: 20 });
  return { page, firstFrameMs: await page.evaluate(() => window.quad.firstFrameMs) };
}

async function deltasFor(page, seconds) {
  await page.evaluate(() => { window.deltaLog.deltas = []; window.deltaLog.on = true; });
  await sleep(seconds * 1000);
  return page.evaluate(() => { window.deltaLog.on = false; return window.deltaLog.deltas; });
}

// ---- one run of every measure -------------------------------------------------------------------
async function oneRun(gameUrl, quadUrl) {
  const r = {};
  let b;

  // First visit on slow 4G, then the repeat visit (the offline copy answers).
  b = await launch();
  const first = await gameFirstFrame(b, gameUrl, { network: SLOW_4G });
  Object.assign(r, { slowPaintMs: first.paintMs, slowFirstMs: first.firstFrameMs, slowBytes: first.bytes,
                     slowFiles: first.files, slowTiming: first.timing });
  await first.page.waitForFunction(() => navigator.serviceWorker.controller !== null ||
                                         navigator.serviceWorker.ready.then(() => true),
                                   { timeout: 120000 });
  await first.page.evaluate(() => navigator.serviceWorker.ready);
  // The offline copy is complete once the worker is active (its install fetched every file).
  await first.page.waitForFunction(async () => (await caches.keys()).some((k) => k.startsWith('skyblade-')),
                                   { timeout: 120000, polling: 200 });
  await first.page.close();
  const again = await gameFirstFrame(b, gameUrl, { network: SLOW_4G });
  Object.assign(r, { repeatFirstMs: again.firstFrameMs, repeatBytes: again.networkBytes });
  await close(b);
  b = await launch();
  r.quadSlowFirstMs = (await quadFirstFrame(b, quadUrl, { network: SLOW_4G })).firstFrameMs;
  await close(b);

  // A phone's CPU: the first menu frame at 4x and 6x.
  for (const rate of [4, 6]) {
    b = await launch();
    r[`cpu${rate}FirstMs`] = (await gameFirstFrame(b, gameUrl, { cpu: rate })).firstFrameMs;
    await close(b);
    b = await launch();
    r[`quadCpu${rate}FirstMs`] = (await quadFirstFrame(b, quadUrl, { cpu: rate })).firstFrameMs;
    await close(b);
  }

  // Stage1 played by the autoplayer at 4x: frame deltas over 10 s from its first frame, and the
  // game's own work in its busiest frame since the start (the scene's load included).
  b = await launch();
  const play = await gameFirstFrame(b, gameUrl + '&scene=Stage1&autoplay', { cpu: 4, recordDeltas: true });
  const d = await deltasFor(play.page, 10);
  const stats = await play.page.evaluate(() => window.skyblade.frameStats());
  Object.assign(r, { playFps: d.length / 10, playMedian: quantile(d, 0.5), playP95: quantile(d, 0.95),
                     playWorkMax: stats.workMaxAllMs, playWorkMaxFrame: stats.workMaxAllFrame,
                     playWorkMedian: stats.workMedianMs });
  await close(b);
  b = await launch();
  const quadPlay = await quadFirstFrame(b, quadUrl, { cpu: 4, recordDeltas: true });
  const qd = await deltasFor(quadPlay.page, 10);
  Object.assign(r, { quadFps: qd.length / 10, quadMedian: quantile(qd, 0.5), quadP95: quantile(qd, 0.95) });
  await close(b);

  // The idle menu: all the browser's processes, 10 s from 5 s after the first frame; then the
  // game hidden behind a blank tab, beside that blank tab alone.
  b = await launch();
  const idle = await gameFirstFrame(b, gameUrl, {});
  await sleep(5000);
  const drawn0 = (await idle.page.evaluate(() => window.skyblade.frameStats())).drawn;
  r.idleCpu = await cpuPerSecond(b, 10);
  r.idleFps = ((await idle.page.evaluate(() => window.skyblade.frameStats())).drawn - drawn0) / 10;
  const blank = await b.newPage();
  await blank.bringToFront();
  await idle.page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 10000 });
  await sleep(2000);
  r.hiddenCpu = await cpuPerSecond(b, 5);
  await idle.page.close();
  await sleep(2000);
  r.blankCpu = await cpuPerSecond(b, 5);
  await close(b);
  b = await launch();
  const quadIdle = await quadFirstFrame(b, quadUrl, {});
  await sleep(5000);
  const q0 = await quadIdle.page.evaluate(() => window.quad.drawn);
  r.quadIdleCpu = await cpuPerSecond(b, 10);
  r.quadIdleFps = (await quadIdle.page.evaluate(() => window.quad.drawn) - q0) / 10;
  await close(b);
  return r;
}

// ---- the table ---------------------------------------------------------------------------------
const ms = (x) => Number.isFinite(x) ? `${Math.round(x).toLocaleString('en')} ms` : 'n/a';
const ms1 = (x) => Number.isFinite(x) ? `${x.toFixed(1)} ms` : 'n/a';
const mb = (x) => `${(x / 1e6).toFixed(2)} MB`;
const ratio = (a, b) => (Number.isFinite(a) && Number.isFinite(b) && b > 0 ? (a / b).toFixed(2) : 'n/a');
const met = (ok) => (ok ? 'met' : 'NOT met');

async function main() {
  const yardDir = fs.mkdtempSync(path.join(os.tmpdir(), 'skyblade-quad-'));
  fs.writeFileSync(path.join(yardDir, 'index.html'), QUAD_PAGE);
  const site = await startServer(siteDir, SITE_PORT);
  const yard = await startServer(yardDir, YARDSTICK_PORT);
  const gameUrl = `http://127.0.0.1:${SITE_PORT}/?seed=${SEED}`;
  const quadUrl = `http://127.0.0.1:${YARDSTICK_PORT}/`;
  const load0 = cpuCounters();
  const runs = [];
  try {
    for (let i = 0; i < RUNS; i++) {
      runs.push(await oneRun(gameUrl, quadUrl));
      console.error(`bench: run ${i + 1} of ${RUNS}: ` + JSON.stringify(runs[i], (k, v) => (k === 'slowFiles' || k === 'slowTiming' ? undefined : v)));
    }
  } finally {
    site.close();
    yard.close();
    fs.rmSync(yardDir, { recursive: true, force: true });
  }
  const load1 = cpuCounters();
  const idleShare = Math.round(100 * (load1.idle - load0.idle) / Math.max(1, load1.total - load0.total));
  const loadAvg = fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
  const cores = os.cpus().length;
  const busy = idleShare < 75 || Number(loadAvg.split(' ')[0]) > cores / 3;

  const m = {};
  for (const key of Object.keys(runs[0])) if (typeof runs[0][key] === 'number') m[key] = median(runs.map((x) => x[key]));
  const native = nativeFile && fs.existsSync(nativeFile) ? JSON.parse(fs.readFileSync(nativeFile, 'utf8')) : null;
  const rows = [
    ['first visit, slow 4G: navigation to the loading screen painted', ms(m.slowPaintMs), '—', '—', `≤ 1.0 s: ${met(m.slowPaintMs <= 1000)}`],
    ['first visit, slow 4G: navigation to the first menu frame', ms(m.slowFirstMs), `one-quad page: ${ms(m.quadSlowFirstMs)}`, ratio(m.slowFirstMs, m.quadSlowFirstMs), `≤ 5.0 s: ${met(m.slowFirstMs <= 5000)}`],
    ['bytes transferred before the first menu frame', `${mb(m.slowBytes)} (${runs[0].slowFiles.filter(([, n]) => n > 0).map(([f, n]) => `${f} ${(n / 1e3).toFixed(0)} kB`).join(', ')})`, '—', '—', `≤ 1.0 MB: ${met(m.slowBytes <= 1e6)}`],
    ['CPU throttled 4×: first menu frame', ms(m.cpu4FirstMs), `one-quad page: ${ms(m.quadCpu4FirstMs)}`, ratio(m.cpu4FirstMs, m.quadCpu4FirstMs), `≤ 2.0 s: ${met(m.cpu4FirstMs <= 2000)}`],
    ['CPU throttled 6×: first menu frame', ms(m.cpu6FirstMs), `one-quad page: ${ms(m.quadCpu6FirstMs)}`, ratio(m.cpu6FirstMs, m.quadCpu6FirstMs), '(not a goal)'],
    ['Stage1 autoplay under 4× throttle: fps', m.playFps.toFixed(1), `one-quad page: ${m.quadFps.toFixed(1)}`, ratio(m.playFps, m.quadFps), '(see the deltas)'],
    ['Stage1 autoplay under 4× throttle: frame delta median', ms1(m.playMedian), `one-quad page: ${ms1(m.quadMedian)}`, ratio(m.playMedian, m.quadMedian), `≤ 17.5 ms: ${met(m.playMedian <= 17.5)}`],
    ['Stage1 autoplay under 4× throttle: frame delta p95', ms1(m.playP95), `one-quad page: ${ms1(m.quadP95)}`, ratio(m.playP95, m.quadP95), `≤ 1.25: ${met(m.playP95 <= 1.25 * m.quadP95)}`],
    ['the game\'s own work in one frame under 4× throttle, max (scene load included)', ms1(m.playWorkMax), '—', '—', `≤ 33 ms: ${met(m.playWorkMax <= 33)}`],
    ['idle menu, 10 s, all browser processes\' CPU', `${Math.round(m.idleCpu)} ms/s at ${m.idleFps.toFixed(1)} fps`, `one-quad page: ${Math.round(m.quadIdleCpu)} ms/s at ${m.quadIdleFps.toFixed(1)} fps`, ratio(m.idleCpu, m.quadIdleCpu), `≤ 1.5: ${met(m.idleCpu <= 1.5 * m.quadIdleCpu)}`],
    ['the game hidden behind a blank tab, all browser processes\' CPU', `${Math.round(m.hiddenCpu)} ms/s`, `the blank tab alone: ${Math.round(m.blankCpu)} ms/s`, ratio(m.hiddenCpu, m.blankCpu), 'costs nothing (≈ 1)'],
  ];
  if (native) {
    rows.push(['idle menu natively (windowed, Xvfb), process CPU per second', `${native.idleGame} ms/s`, `bare SDL vsync window: ${native.idleBare} ms/s`, ratio(native.idleGame, native.idleBare), `≤ 2: ${met(native.idleGame <= 2 * native.idleBare)}`]);
    rows.push(['paused game natively (window hidden), process CPU per second', `${native.pausedGame} ms/s`, `bare SDL vsync window: ${native.idleBare} ms/s`, ratio(native.pausedGame, native.idleBare), 'costs nothing (≈ 0)']);
  }
  rows.push(['repeat visit, slow 4G (offline copy): first menu frame', ms(m.repeatFirstMs), `first visit: ${ms(m.slowFirstMs)}`, ratio(m.repeatFirstMs, m.slowFirstMs), `${Math.round(m.repeatBytes)} bytes over the network`]);

  const machine = `Machine: ${cores} cores; load average ${loadAvg} at the end; idle share ${idleShare}% over the run; ` +
                  (busy ? 'BUSY: figures are not a quiet machine\'s.' : 'quiet.');
  const lines = [
    machine,
    `Headless Chromium (SwiftShader WebGL), 412×915 phone at pixel ratio 2.6 with touch; medians of ${RUNS} runs; ` +
    `slow 4G = ${SLOW_4G.download * 8 / 1e6} Mbit/s down, ${SLOW_4G.latency} ms round trip.`,
    '',
    '| What | Skyblade | Yardstick | Ratio | Goal |',
    '|---|---|---|---|---|',
    ...rows.map((r) => `| ${r.join(' | ')} |`),
  ];
  console.log(lines.join('\n'));
  fs.writeFileSync(path.join(outDir, 'bench.json'),
                   JSON.stringify({ machine: { cores, loadAvg, idleShare, busy }, medians: m, native, runs }, null, 2) + '\n');
}

main().catch((e) => {
  console.error('bench: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
