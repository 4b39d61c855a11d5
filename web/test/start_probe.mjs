// Starts the game many times in one engine and counts the starts that never reach the menu,
// with each failure's first error (and its wasm stack) kept: a start-up fault that shows once in
// a dozen starts needs many starts to be seen, and as many again to be shown gone.
//   node web/test/start_probe.mjs SITE_DIR OUT_DIR
//   PROBE_ENGINE=webkit (default) | chromium | firefox
//   PROBE_STARTS=N        starts (default 40)
//   PROBE_PARALLEL=N      browsers at a time (default 1; more load, more overlap)
//   PROBE_WEBGL=0|1       (default 1)
//   PROBE_RATIO=1|2       (default 1)
//   PROBE_QUERY=...       appended to the page's address (e.g. "&scene=Stage1")
//   PROBE_RELOADS=N       starts per browser: the first, then N - 1 reloads (default 1)
//   PROBE_CPUS=2,5,...    pins browser k (WebKitGTK) to the k-th of these processors: one core
//                         shared by the page's thread and the engine's compiler threads
//   PROBE_CONFIGS=A|B|... environments for the browsers, taken in turn (each a comma-separated
//                         list of NAME=VALUE, or "base" for none): side by side under the same load;
//                         one named twice gets twice the starts
//   PROBE_SITES=NAME=DIR|... more builds of the game, each served on its own port; a config's
//                         "site=NAME" starts that one (builds side by side under the same load)
//   SKYBLADE_TEST_PORT    the first server's port (the others follow it); SKYBLADE_WEBDRIVER_PORTS
//                         the drivers' range, browser k taking its k-th port
// Needs an X display for WebKitGTK and headed Firefox (DISPLAY). Prints one line per start and a
// summary; writes OUT_DIR/probe.json with every start.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startServer } from '../serve.mjs';
import { openTab } from './engines.mjs';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node web/test/start_probe.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const env = process.env;
const engine = env.PROBE_ENGINE || 'webkit';
const starts = Number(env.PROBE_STARTS || 40);
const parallel = Number(env.PROBE_PARALLEL || 1);
const webgl = (env.PROBE_WEBGL || '1') !== '0';
const ratio = Number(env.PROBE_RATIO || 1);
const query = env.PROBE_QUERY || '';
const reloads = Math.max(1, Number(env.PROBE_RELOADS || 1));
const cpus = env.PROBE_CPUS ? env.PROBE_CPUS.split(',') : null;
const sites = [['', siteDir], ...(env.PROBE_SITES ? env.PROBE_SITES.split('|').map((s) => s.split('=')) : [])];
const configs = (env.PROBE_CONFIGS || 'base').split('|').map((c) => {
  const vars = Object.fromEntries(c === 'base' ? [] : c.split(',').map((kv) => kv.split('=')));
  const site = vars.site || '';
  delete vars.site;
  if (!sites.some(([name]) => name === site)) throw new Error(`config "${c}": no site "${site}" in PROBE_SITES`);
  return { name: c, site, env: vars };
});

// Waits in the page for the menu's first frame or an uncaught error, whichever comes first.
function outcome(tab, ms) {
  return tab.run((limit) => new Promise((resolve) => {
    const end = performance.now() + limit;
    const tick = () => {
      const sky = window.skyblade;
      const errors = sky && sky.errors ? sky.errors() : [];
      if (errors.length) resolve({ up: false, errors, timing: sky.timing });
      else if (sky && sky.timing.firstFrameMs !== null) resolve({ up: true, errors, timing: sky.timing });
      else if (performance.now() > end) resolve({ up: false, errors: ['no first frame, no error'], timing: sky && sky.timing });
      else setTimeout(tick, 20);
    };
    tick();
  }), ms);
}

// One browser: its first start, then the reloads. A result per start.
async function oneBrowser(first, url, index, config, cpu) {
  const profileDir = fs.mkdtempSync(path.join(os.tmpdir(), 'skyblade-probe-'));
  const results = [];
  let tab = null;
  let began = Date.now();
  try {
    // A driver that stops answering fails the start rather than the whole probe.
    const step = (fn) => {
      let timer;
      const hung = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error('the browser hung')), 120000); });
      return Promise.race([hung, fn()]).finally(() => clearTimeout(timer));
    };
    for (let k = 0; k < reloads; k++) {
      began = Date.now();
      const r = await step(async () => {
        if (!tab) {
          tab = await openTab(engine, { ratio, webgl, profileDir, index, env: config.env, cpu });
          await tab.goto(url);
        } else {
          await tab.reload();
        }
        return outcome(tab, 60000);
      });
      results.push({ i: first + k, reload: k, config: config.name, ...r, seconds: (Date.now() - began) / 1000 });
      if (!r.up) break;  // the page is stopped: a reload would be a start of another kind
    }
  } catch (e) {
    results.push({ i: first + results.length, reload: results.length, config: config.name, up: false,
                   errors: ['probe: ' + String(e && e.message ? e.message : e)], seconds: (Date.now() - began) / 1000 });
  } finally {
    if (tab) await tab.close().catch(() => {});
    fs.rmSync(profileDir, { recursive: true, force: true });
  }
  return results;
}

async function main() {
  const port = Number(env.SKYBLADE_TEST_PORT || 0);
  const servers = [];
  for (const [k, [, dir]] of sites.entries()) servers.push(await startServer(dir, port ? port + k : 0));
  const urls = Object.fromEntries(sites.map(([name], k) =>
    [name, `http://127.0.0.1:${servers[k].address().port}/?seed=4242${query}`]));
  const results = [];
  let next = 0;
  const began = Date.now();
  // Browser k (of those open at once) keeps the k-th driver port.
  const lane = async (_, k) => {
    while (next < starts) {
      const i = next;
      next += reloads;
      const config = configs[(i / reloads) % configs.length];
      for (const r of await oneBrowser(i, urls[config.site], k, config, cpus ? cpus[k % cpus.length] : undefined)) {
        results.push(r);
        const first = r.errors[0] ? r.errors[0].split('\n').slice(0, 12).join(' | ') : '';
        console.log(`probe: start ${r.i + 1}/${starts}${r.reload ? ' (reload)' : ''} [${r.config}]: ${r.up ? 'menu' : 'FAILED'} ` +
                    `(${r.seconds.toFixed(1)} s)${r.up ? '' : ': ' + first}`);
      }
    }
  };
  try {
    await Promise.all(Array.from({ length: parallel }, lane));
  } finally {
    for (const server of servers) {
      server.close();
      server.closeAllConnections();
    }
  }
  // A start the probe itself could not make (no port, a hung driver) says nothing of the game.
  const trouble = (r) => !r.up && r.errors[0].startsWith('probe: ');
  const failed = results.filter((r) => !r.up && !trouble(r));
  const load = os.loadavg().map((x) => x.toFixed(2)).join(' ');
  const summary = { engine, webgl, ratio, parallel, query, reloads, starts: results.length - results.filter(trouble).length,
                    failed: failed.length, probeTrouble: results.filter(trouble).length,
                    seconds: (Date.now() - began) / 1000, loadAverageAtEnd: load };
  summary.byConfig = [...new Set(configs.map((c) => c.name))].map((name) => {
    const mine = results.filter((r) => r.config === name && !trouble(r));
    const reloaded = mine.filter((r) => r.reload > 0);
    return { config: name, starts: mine.length, failed: mine.filter((r) => !r.up).length,
             reloads: reloaded.length, failedOnReload: reloaded.filter((r) => !r.up).length };
  });
  fs.writeFileSync(path.join(outDir, 'probe.json'), JSON.stringify({ summary, results }, null, 1) + '\n');
  for (const c of summary.byConfig) {
    console.log(`probe: [${c.config}]: ${c.failed} of ${c.starts} starts failed ` +
                `(${c.failedOnReload} of them of ${c.reloads} reloads)`);
  }
  console.log(`probe: ${engine} ${webgl ? 'WebGL' : '2D'} ratio ${ratio} x${parallel}${query ? ' ' + query : ''}: ` +
              `${failed.length} of ${summary.starts} starts failed (${summary.probeTrouble} not made), ` +
              `${summary.seconds.toFixed(0)} s, load ${load}`);
  process.exit(0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
