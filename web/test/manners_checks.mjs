// The page's manners, in Chromium: what a phone's browser lacks is removed before the page's
// scripts run (an old iPhone: no Web Locks, no Fullscreen API, no navigator.vibrate), and what
// it has is watched (the wake lock, vibrations, persistent storage, reduced motion, a phone held
// sideways, notches, the install prompt's needs).
import fs from 'node:fs';
import path from 'node:path';

import { startServer } from '../serve.mjs';
import { openTab, PHONE } from './engines.mjs';
import { waitInPage, tapShare, layout } from './engine_checks.mjs';
import { decodePng } from './png.mjs';

const SEED = 4242;

async function startStage(tab, check, what) {
  let stage = null;
  for (let attempt = 0; attempt < 8 && !stage; attempt++) {
    const s = await waitInPage(tab, (x) => x.buttons && x.buttons.PlayButton, 10000);
    check(s, `${what}: the menu shows PLAY`);
    await tapShare(tab, ...s.buttons.PlayButton);
    stage = await waitInPage(tab, (x) => x.scene === 'Stage1' && x.currentKnifeCount > 0, 3000);
  }
  check(stage, `${what}: a tap on PLAY starts Stage1`);
  return stage;
}

const platform = (tab) => tab.run(() => window.skyblade.platform());

// ---- an old iPhone's browser --------------------------------------------------------------------
function removeIphoneMissing() {
  delete Navigator.prototype.locks;
  delete Navigator.prototype.vibrate;
  delete Element.prototype.requestFullscreen;
  delete Document.prototype.exitFullscreen;
  Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => false });
  window.__pageErrors = [];
  window.addEventListener('error', (e) => window.__pageErrors.push(String(e.message)));
}

async function iphoneRun(url, profileDir, check, note) {
  const tab = await openTab('chromium', { ratio: 3, webgl: true, profileDir, beforeScripts: removeIphoneMissing });
  try {
    await tab.goto(url);
    check(await waitInPage(tab, (x) => x.scene === 'FirstScene', 60000), 'no Web Locks, Fullscreen API or vibrate: the menu runs');
    const p = await platform(tab);
    check(p.tabGuard === 'heartbeat', `without Web Locks one tab is kept by a heartbeat (${p.tabGuard})`);

    // A second tab of the same profile is refused by the heartbeat.
    const second = await tab.browser.newPage();
    await second.evaluateOnNewDocument(removeIphoneMissing);
    await second.goto(url, { waitUntil: 'domcontentloaded' });
    await second.waitForFunction(() => document.getElementById('message').style.display === 'block', { timeout: 10000 });
    const refused = await second.evaluate(() => ({
      text: document.getElementById('message').textContent,
      started: document.querySelector('script[src="skyblade.js"]') !== null,
    }));
    check(/already open/.test(refused.text) && !refused.started, `without Web Locks a second tab does not start: "${refused.text}"`);
    await second.close();

    // The sound: Safari before 13 counted only touchend as the gesture that may start it.
    await tab.run(() => Module.SDL2.audioContext.suspend());
    await tab.run(() => document.dispatchEvent(new Event('touchend')));
    const sound = await tab.run(() => new Promise((resolve) => {
      const end = performance.now() + 5000;
      const tick = () => {
        const st = Module.SDL2.audioContext.state;
        if (st === 'running' || performance.now() > end) resolve(st); else setTimeout(tick, 20);
      };
      tick();
    }));
    check(sound === 'running', `a touchend alone unlocks the sound (${sound})`);

    await startStage(tab, check, 'no vibrate');
    // The game plays itself to its first kills, which ask for vibrations this browser cannot do.
    await tab.goto(url + '&scene=Stage1&autoplay');
    const hit = await waitInPage(tab, (x) => x.scene === 'Stage1' && x.currentScore >= 20, 60000);
    const after = await platform(tab);
    const errors = await tab.run(() => window.__pageErrors);
    check(hit && after.vibrations === 0 && errors.length === 0,
          `a kill without navigator.vibrate vibrates nothing and throws nothing (${errors.join('; ')})`);
    check(hit.cameraShakes > 0, `without prefers-reduced-motion kills shake the camera (${hit.cameraShakes} shakes)`);
    const later = await waitInPage(tab, (x) => x.frames > 0 && x.scene === 'Stage1', 5000);
    check(later, 'the stage plays on');
    note('iPhone-like page: passed');
  } finally {
    await tab.close();
  }
}

// ---- what Chromium has ----------------------------------------------------------------------------
function watchPhoneApis() {
  window.__vibrations = [];
  const vibrate = Navigator.prototype.vibrate;
  Navigator.prototype.vibrate = function (pattern) {
    window.__vibrations.push(pattern);
    return vibrate.call(this, pattern);
  };
  window.__persistCalls = [];
  const persist = StorageManager.prototype.persist;
  StorageManager.prototype.persist = function () {
    window.__persistCalls.push({ activation: navigator.userActivation.isActive });
    return persist.call(this);
  };
}

async function phoneRun(origin, url, profileDir, check, note) {
  const tab = await openTab('chromium', { ratio: 2.6, webgl: true, profileDir, beforeScripts: watchPhoneApis });
  try {
    const cdp = await tab.page.createCDPSession();
    await cdp.send('Browser.setPermission', { permission: { name: 'screen-wake-lock' }, setting: 'granted', origin });
    await tab.page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
    await tab.goto(url);
    check(await waitInPage(tab, (x) => x.scene === 'FirstScene', 60000), 'the menu runs');
    let p = await platform(tab);
    check(p.wakeLock === 'none' && p.wakeLockRequests === 0, `the menu lets the screen sleep (${p.wakeLock})`);
    await startStage(tab, check, 'wake lock');
    await tab.run(() => new Promise((resolve) => {
      const tick = () => (window.skyblade.platform().wakeLock === 'held' ? resolve() : setTimeout(tick, 20));
      tick();
    }));
    check(true, 'in a stage the screen is kept on (a wake lock is held)');

    // Hidden, the browser lets go of the lock; shown again, the page asks again.
    const other = await tab.browser.newPage();
    await other.bringToFront();
    await tab.page.waitForFunction(() => document.visibilityState === 'hidden' &&
                                   window.skyblade.platform().wakeLock === 'released', { timeout: 10000 });
    await tab.page.bringToFront();
    await other.close();
    await tab.page.waitForFunction(() => window.skyblade.platform().wakeLock === 'held', { timeout: 10000 });
    p = await platform(tab);
    check(p.wakeLockRequests === 2, `after the page was hidden and shown the wake lock is asked for again (${p.wakeLockRequests} requests)`);

    // Back to the menu the way a player gets there: every knife thrown past the bats, the
    // continue skipped, then back. The menu lets the screen sleep again.
    let x = null;
    for (let i = 0; i < 80; i++) {
      x = await waitInPage(tab, () => true, 1000);
      if (x.scene === 'FirstScene') break;
      const button = Object.keys(x.buttons).find((n) => n === 'SkipButton' || n === 'BackButton');
      if (button) await tapShare(tab, ...x.buttons[button]);
      else await tapShare(tab, 0.04, 0.15);
      await waitInPage(tab, new Function('s', `return s.frames > ${x.frames + 20};`), 3000);
    }
    check(x.scene === 'FirstScene', 'out of knives, skipped and back: the menu');
    const released = await tab.page.waitForFunction(() => window.skyblade.platform().wakeLock === 'released',
                                                    { timeout: 10000 }).then(() => true, () => false);
    check(released, 'back in the menu the wake lock is released');

    // The game plays itself to its first kills: each vibrates (the vibration setting is on by
    // default), and the reduced-motion preference keeps the camera still.
    await tab.goto(url + '&scene=Stage1&autoplay');
    const s = await waitInPage(tab, (x) => x.scene === 'Stage1' && x.currentScore >= 20, 60000);
    const v = await tab.run(() => window.__vibrations);
    check(s.vibrateEnable === 1 && s.currentScore > 0 && v.length > 0 && (await platform(tab)).vibrations === v.length,
          `kills vibrate through navigator.vibrate (${v.length} for a score of ${s.currentScore})`);
    check(s.cameraShakes === 0, `with prefers-reduced-motion the camera does not shake (${s.cameraShakes} shakes)`);

    // Something is stored by now; the next tap asks to keep the storage.
    const stored = await tab.run(() => window.skyblade.storage().writes);
    const calls = await tab.run(() => window.__persistCalls);
    check(stored > 0, `the game stored something (${stored} writes)`);
    if (calls.length === 0) await tapShare(tab, 0.5, 0.15);
    const asked = await tab.page.waitForFunction(() => window.__persistCalls.length > 0 && window.__persistCalls,
                                                 { timeout: 10000 }).then((h) => h.jsonValue());
    check(asked.length === 1 && asked[0].activation, 'persistent storage is asked for once, inside a tap');
    note(`storage persistence: ${(await platform(tab)).persist}`);

    // Vibration switched off in the settings panel: kills vibrate nothing.
    await tab.goto(url);
    const menu = await waitInPage(tab, (x) => x.scene === 'FirstScene' && x.buttons.SettingsButton, 60000);
    check(menu, 'the menu shows its settings button');
    await tapShare(tab, ...menu.buttons.SettingsButton);
    const panel = await waitInPage(tab, (x) => x.buttons.VibrateButton, 5000);
    check(panel, 'the settings panel shows the vibration switch');
    await tapShare(tab, ...panel.buttons.VibrateButton);
    check(await waitInPage(tab, (x) => x.vibrateEnable === 0, 5000), 'a tap switches vibration off');
    await tab.run(() => { window.__vibrations.length = 0; });
    await tab.goto(url + '&scene=Stage1&autoplay');
    const quiet = await waitInPage(tab, (x) => x.scene === 'Stage1' && x.currentScore >= 20, 60000);
    const none = await tab.run(() => window.__vibrations.length);
    check(quiet && quiet.vibrateEnable === 0 && none === 0, `with vibration off kills vibrate nothing (${none} calls)`);

    note('phone page: passed');
  } finally {
    await tab.close();
  }
}

// ---- a phone held sideways, notches, the install prompt ---------------------------------------------
async function layoutRun(origin, url, siteDir, profileDir, outDir, check, note) {
  const tab = await openTab('chromium', { ratio: 2, webgl: true, profileDir });
  try {
    const page = tab.page;
    await page.emulate({ viewport: { width: PHONE.height, height: PHONE.width, deviceScaleFactor: 2, isMobile: true,
                                     hasTouch: true, isLandscape: true }, userAgent: await tab.browser.userAgent() });
    await tab.goto(url);
    check(await waitInPage(tab, (x) => x.scene === 'FirstScene', 60000), 'sideways: the menu runs');
    const hint = await tab.run(() => {
      const t = document.getElementById('turn');
      const r = t.getBoundingClientRect();
      return { display: getComputedStyle(t).display, text: t.innerText, right: r.right };
    });
    const l = await layout(tab);
    check(hint.display !== 'none' && /Turn your phone/.test(hint.text) && hint.right <= l.area.x + 1,
          `sideways a "turn your phone" hint shows beside the game (${hint.display}, ends at ${Math.round(hint.right)} of ${Math.round(l.area.x)})`);
    fs.writeFileSync(path.join(outDir, 'landscape.png'), await tab.screenshot());
    await startStage(tab, check, 'sideways');

    // Upright again, the hint goes.
    await page.setViewport({ ...PHONE, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const gone = await page.waitForFunction(() => getComputedStyle(document.getElementById('turn')).display === 'none',
                                            { timeout: 5000 }).then(() => true, () => false);
    check(gone, 'upright the hint is gone');

    // A notch and a home bar: the canvas (and the game's texts in it) stays inside the safe area.
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
    const inset = await page.waitForFunction(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return r.top === 47 ? { top: r.top, bottom: r.bottom, h: innerHeight } : null;
    }, { timeout: 5000 }).then((h) => h.jsonValue(), () => null);
    check(inset && inset.h - inset.bottom === 34, `the canvas keeps out of the notch and the home bar (${JSON.stringify(inset)})`);

    // The install prompt's needs.
    const errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors;
    check(errors.length === 0, `Chromium finds the app installable (${JSON.stringify(errors)})`);
    const manifest = JSON.parse(fs.readFileSync(path.join(siteDir, 'manifest.webmanifest'), 'utf8'));
    const maskable = manifest.icons.find((i) => i.purpose === 'maskable');
    const narrow = (manifest.screenshots || []).find((i) => i.form_factor === 'narrow');
    check(manifest.id && maskable && narrow && manifest.categories.includes('games'),
          'the manifest has an id, a maskable icon, a narrow screenshot and categories');
    for (const image of [maskable, narrow]) {
      const png = decodePng(fs.readFileSync(path.join(siteDir, image.src)));
      check(`${png.width}x${png.height}` === image.sizes, `${image.src} is ${image.sizes}`);
    }
    note(`layout page at ${origin}: passed`);
  } finally {
    await tab.close();
  }
}

export async function mannersRuns({ siteDir, outDir, profileDir, check, note }) {
  const server = await startServer(siteDir, Number(process.env.SKYBLADE_TEST_PORT || 0));
  const origin = `http://127.0.0.1:${server.address().port}`;
  const url = `${origin}/?seed=${SEED}`;
  try {
    await iphoneRun(url, fs.mkdtempSync(path.join(profileDir, 'iphone-')), check, note);
    await phoneRun(origin, url, fs.mkdtempSync(path.join(profileDir, 'phone-')), check, note);
    await layoutRun(origin, url, siteDir, fs.mkdtempSync(path.join(profileDir, 'layout-')), outDir, check, note);
  } finally {
    server.close();
    server.closeAllConnections();
  }
}
