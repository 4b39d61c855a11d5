// The three browser engines behind one small interface, for the checks every engine must pass:
//   const tab = await openTab(engine, { ratio, webgl, profileDir, touch, index });
//   (index: which of the browsers open at once this is; WebKitGTK's driver port comes from it)
//   await tab.goto(url); await tab.run(fn, ...args); await tab.tap(x, y); await tab.screenshot();
//   await tab.close();
// Chromium and Firefox are driven by puppeteer-core (CDP and WebDriver BiDi); WebKitGTK's
// MiniBrowser by WebKitWebDriver, spoken to over HTTP (W3C WebDriver).
import { spawn } from 'node:child_process';
import net from 'node:net';
import puppeteer from 'puppeteer-core';

export const PHONE = { width: 412, height: 915 };
const USER_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 ' +
                   '(KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36';

export function chromiumArgs(webgl) {
  const args = [
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--no-first-run', '--disable-quic', '--no-default-browser-check',
  ];
  // WebGL on the CPU (SwiftShader): no GPU on a CI machine. Without it: no 3D at all.
  if (webgl) args.push('--use-angle=swiftshader', '--enable-unsafe-swiftshader');
  else args.push('--disable-3d-apis');
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// ---- puppeteer: Chromium and Firefox -----------------------------------------------------------
async function puppeteerTab(engine, o) {
  let browser;
  if (engine === 'chromium') {
    browser = await puppeteer.launch({
      executablePath: process.env.SKYBLADE_CHROMIUM || '/usr/bin/chromium',
      headless: true, userDataDir: o.profileDir, args: chromiumArgs(o.webgl), protocolTimeout: 300000,
    });
  } else {
    // Headless Firefox has no WebGL; headed under Xvfb it has Mesa's (forced on: llvmpipe is
    // on its block list).
    if (o.webgl && !process.env.DISPLAY) throw new Error('Firefox with WebGL needs an X display');
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: process.env.SKYBLADE_FIREFOX || '/usr/bin/firefox-esr',
      headless: !o.webgl, userDataDir: o.profileDir, protocolTimeout: 300000,
      extraPrefsFirefox: {
        'webgl.force-enabled': o.webgl, 'webgl.disabled': !o.webgl,
        'browser.shell.checkDefaultBrowser': false, 'datareporting.policy.dataSubmissionEnabled': false,
      },
    });
  }
  const page = (await browser.pages())[0] || await browser.newPage();
  const consoleLines = [];
  page.on('console', (m) => consoleLines.push(`[${m.type()}] ${m.text()}`));
  page.on('pageerror', (e) => consoleLines.push(`[pageerror] ${e.message}`));
  const touch = engine === 'chromium';  // Firefox emulates no touch: the mouse taps there
  if (touch) {
    await page.emulate({ viewport: { ...PHONE, deviceScaleFactor: o.ratio, isMobile: true, hasTouch: true },
                         userAgent: USER_AGENT });
  } else {
    await page.setViewport({ ...PHONE, deviceScaleFactor: o.ratio });
  }
  if (o.beforeScripts) await page.evaluateOnNewDocument(o.beforeScripts);
  return {
    engine, ratio: o.ratio, webgl: o.webgl, touch, page, browser, consoleLines,
    goto: (url) => page.goto(url, { waitUntil: 'domcontentloaded' }),
    reload: () => page.reload({ waitUntil: 'domcontentloaded' }),
    run: (fn, ...args) => page.evaluate(fn, ...args),
    tap: (x, y) => (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y)),
    screenshot: async () => Buffer.from(await page.screenshot()),
    close: () => browser.close(),
  };
}

// ---- WebKitGTK through WebKitWebDriver ---------------------------------------------------------
const MINIBROWSER = ['/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser',
                     '/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser'];

// The driver's port: the index-th of the range (SKYBLADE_WEBDRIVER_PORTS, default 4444-4460), so
// browsers opened at the same moment never pick the same one. A port something else holds is an
// error, not a reason to try the next: that one may be another browser's.
export function driverPort(range, index = 0) {
  const [lo, hi] = range.split('-').map(Number);
  if (!(lo > 0 && hi >= lo)) throw new Error(`bad driver port range "${range}"`);
  const port = lo + index;
  if (!Number.isInteger(index) || index < 0 || port > hi) {
    throw new Error(`browser ${index} has no driver port in ${range}`);
  }
  return port;
}

function portFree(port) {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.once('error', () => resolve(false));
    s.listen(port, '127.0.0.1', () => s.close(() => resolve(true)));
  });
}

async function webkitTab(o) {
  const fs = await import('node:fs');
  const binary = process.env.SKYBLADE_MINIBROWSER || MINIBROWSER.find((b) => fs.existsSync(b));
  if (!binary) throw new Error('no MiniBrowser (package libwebkit2gtk-4.1-0)');
  if (!process.env.DISPLAY) throw new Error('WebKitGTK needs an X display');
  const port = driverPort(process.env.SKYBLADE_WEBDRIVER_PORTS || '4444-4460', o.index || 0);
  if (!(await portFree(port))) throw new Error(`driver port ${port} is in use`);
  // GTK scales by whole numbers only: ratio 2 is GDK_SCALE=2.
  const env = { ...process.env, ...(o.env || {}), GDK_SCALE: String(Math.round(o.ratio)), GDK_DPI_SCALE: '1' };
  // o.cpu pins the browser and its processes to one processor (the start-up probe).
  const command = ['WebKitWebDriver', `--port=${port}`, '--host=127.0.0.1'];
  if (o.cpu !== undefined) command.unshift('taskset', '-c', String(o.cpu));
  const driver = spawn(command[0], command.slice(1), { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let driverLog = '';
  driver.stderr.on('data', (d) => { driverLog += d; });
  driver.stdout.on('data', (d) => { driverLog += d; });
  const base = `http://127.0.0.1:${port}`;
  const call = async (method, route, body) => {
    for (let attempt = 0; ; attempt++) {
      try {
        const r = await fetch(base + route, {
          method, headers: { 'content-type': 'application/json' },
          body: body === undefined ? undefined : JSON.stringify(body),
        });
        const j = await r.json();
        if (j.value && j.value.error) throw new Error(`${route}: ${j.value.error}: ${j.value.message}`);
        return j.value;
      } catch (e) {
        // The driver takes a moment to listen: only a failed connection (no answer at all) is
        // retried, for up to ten seconds.
        if (attempt < 100 && e instanceof TypeError && e.cause) {
          await new Promise((res) => setTimeout(res, 100));
          continue;
        }
        throw e;
      }
    }
  };
  const args = ['--automation', `--enable-webgl=${o.webgl}`, '--enable-write-console-messages-to-stdout=true'];
  const session = await call('POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
  });
  const sid = session.sessionId;
  const s = (route) => `/session/${sid}${route}`;
  await call('POST', s('/timeouts'), { script: 300000, pageLoad: 60000 });
  await call('POST', s('/window/rect'), { x: 0, y: 0, width: PHONE.width, height: PHONE.height });
  if (o.beforeScripts) throw new Error('WebKitWebDriver runs no script before the page');
  const consoleLines = [];
  const run = (fn, ...a) => call('POST', s('/execute/async'), {
    script: `const done = arguments[arguments.length - 1];
             Promise.resolve((${fn.toString()}).apply(null, Array.from(arguments).slice(0, -1)))
               .then((v) => done(v === undefined ? null : v), (e) => done({ __error: String(e) }));`,
    args: a,
  }).then((v) => {
    if (v && v.__error) throw new Error(v.__error);
    return v;
  });
  return {
    engine: 'webkit', ratio: Math.round(o.ratio), webgl: o.webgl, touch: true, consoleLines,
    goto: (url) => call('POST', s('/url'), { url }),
    reload: () => call('POST', s('/refresh'), {}),
    run,
    tap: (x, y) => call('POST', s('/actions'), {
      actions: [{
        type: 'pointer', id: 'finger', parameters: { pointerType: 'touch' },
        actions: [{ type: 'pointerMove', duration: 0, x: Math.round(x), y: Math.round(y), origin: 'viewport' },
                  { type: 'pointerDown', button: 0 }, { type: 'pause', duration: 40 },
                  { type: 'pointerUp', button: 0 }],
      }],
    }).then(() => call('DELETE', s('/actions'))),
    screenshot: async () => Buffer.from(await call('GET', s('/screenshot')), 'base64'),
    close: async () => {
      // A browser that stops answering is killed all the same, after ten seconds.
      let timer;
      await Promise.race([call('DELETE', s('')).catch(() => {}),
                          new Promise((resolve) => { timer = setTimeout(resolve, 10000); })]);
      clearTimeout(timer);
      const gone = new Promise((resolve) => driver.once('exit', resolve));
      driver.kill();
      await gone;
      if (driverLog) consoleLines.push(driverLog);
    },
  };
}

export async function openTab(engine, o) {
  return engine === 'webkit' ? webkitTab(o) : puppeteerTab(engine, o);
}
