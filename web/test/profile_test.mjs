// The profile moves between the desktop build and the browser build, and the run survives a
// closed tab: a profile exported by the native game (coins, a bought weapon, a run in progress)
// is imported in Chromium through the settings panel's file picker and shows the same; the
// browser's export, imported natively, is the same profile again. A run continued in the page
// is still there after the browser is killed and opened again, and continues with its score and
// coins.
//   node web/test/profile_test.mjs SITE_DIR OUT_DIR NATIVE_SKYBLADE
// Every wait is on the page's state or on a file, with a time limit; no step sleeps for a fixed
// time.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startServer } from '../serve.mjs';
import { launch, openGame, runNative, state, synced, tapButton, waitForFile, waitForState } from './game_page.mjs';

const [siteDir, outDir, nativeGame] = process.argv.slice(2);
if (!siteDir || !outDir || !nativeGame) {
  console.error('usage: node web/test/profile_test.mjs SITE_DIR OUT_DIR NATIVE_SKYBLADE');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
// 0: a free port the system picks (one server serves the whole test, so the origin stays put).
const PORT = Number(process.env.SKYBLADE_PROFILE_TEST_PORT || 0);

const log = [];
function note(line) {
  console.log('profile test: ' + line);
  log.push(line);
}
function check(condition, what) {
  if (!condition) throw new Error('FAIL: ' + what);
  note('ok: ' + what);
}

const native = (...args) => runNative(nativeGame, ...args);
function nativeState(dataDir) {
  return JSON.parse(native('--headless', '--frames', '2', '--data-dir', dataDir, '--dump-state'));
}

// The checksum the game puts in a profile: FNV-1a (64 bits) over the compact JSON of the rest,
// keys in order. Used to change a natively exported file before the game reads it again.
function sortKeys(v) {
  if (Array.isArray(v)) return v.map(sortKeys);
  if (v && typeof v === 'object')
    return Object.fromEntries(Object.keys(v).sort().map((k) => [k, sortKeys(v[k])]));
  return v;
}
function seal(doc) {
  const body = sortKeys({ ...doc });
  delete body.checksum;
  let h = 0xcbf29ce484222325n;
  for (const byte of Buffer.from(JSON.stringify(body), 'utf8')) {
    h ^= BigInt(byte);
    h = (h * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return JSON.stringify({ ...body, checksum: h.toString(16).padStart(16, '0') }, null, 2) + '\n';
}

// What an exported profile holds, without the moment of the last daily reset (each start of a
// menu may move it).
function portable(file) {
  const doc = JSON.parse(fs.readFileSync(file, 'utf8'));
  delete doc.checksum;
  delete doc.preferences.oldDateTime;
  return doc;
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'skyblade-profile-test-'));
  const server = await startServer(siteDir, PORT);
  const url = `http://127.0.0.1:${server.address().port}/?seed=7`;
  let browser;
  try {
    // ---- a native profile: coins and a run from a played stage, a weapon bought ----------------
    const first = path.join(work, 'native-1');
    native('--headless', '--scene', 'Stage1', '--autoplay', '--seed', '1', '--frames', '400', '--data-dir', first);
    const played = path.join(work, 'played.json');
    native('--data-dir', first, '--export-profile', played);
    const doc = JSON.parse(fs.readFileSync(played, 'utf8'));
    doc.playerItems[2] = true;  // as the shop would have it after a purchase
    doc.savedRun = { ...doc.savedRun, stage: 3, score: 420 };  // a run further on
    fs.writeFileSync(played, seal(doc));
    native('--data-dir', first, '--import-profile', played);
    const exported = path.join(work, 'native-export.json');
    native('--data-dir', first, '--export-profile', exported);
    const want = nativeState(first);
    check(want.coinScore > 0 && want.savedRun && want.playerItems[2],
          `the native profile has coins (${want.coinScore}), weapon 2 and a run at Stage ${want.savedRun && want.savedRun.stage}`);

    // ---- into the browser through the settings panel's file picker ------------------------------
    const browserProfile = path.join(work, 'chromium');
    browser = await launch(browserProfile);
    let page = await openGame(browser, url, 'import', outDir);
    check(await waitForState(page, (x) => x.scene === 'FirstScene', 5000), 'the menu is running');
    await tapButton(page, 'SettingsButton');
    const chooser = page.waitForFileChooser({ timeout: 10000 });
    await tapButton(page, 'ImportButton');
    const picker = await chooser.catch(async (e) => {
      const input = await page.evaluate(() => !!document.getElementById('skyblade-file-input'));
      page.saveConsole();
      throw new Error(`FAIL: no file picker (the page's file input ${input ? 'was' : 'was not'} made): ${e.message}`);
    });
    await picker.accept([exported]);
    const imported = await waitForState(page, (x) => x.coinScore === want.coinScore && x.savedRun, 10000);
    check(imported, `the imported profile's coins are shown (${imported && imported.coinScore})`);
    check(JSON.stringify(imported.playerItems) === JSON.stringify(want.playerItems),
          'the same weapons are owned in the browser');
    check(JSON.stringify(imported.savedRun) === JSON.stringify(want.savedRun),
          `the same run is stored (${JSON.stringify(imported.savedRun)})`);
    const menu = await waitForState(page, (x) => x.buttons.ContinueButton, 5000);
    check(menu, 'the menu offers to continue the run');
    await synced(page);

    // A huge file through the picker: only a bound's worth reaches the game, which refuses it.
    const huge = path.join(work, 'huge.json');
    fs.writeFileSync(huge, Buffer.alloc(5 << 20, 0x20));
    if (!(await state(page)).buttons.ImportButton) await tapButton(page, 'SettingsButton');
    await page.evaluate(() => Module.FS.unlink('/tmp/skyblade-import.json'));  // the last pick's
    const hugeChooser = page.waitForFileChooser({ timeout: 10000 });
    await tapButton(page, 'ImportButton');
    await (await hugeChooser).accept([huge]);
    const held = await page.waitForFunction(() => {
      try {
        return !Module.skybladeFilePicked && Module.FS.stat('/tmp/skyblade-import.json').size;
      } catch (e) {
        return 0;
      }
    }, { timeout: 10000, polling: 50 }).then((h) => h.jsonValue());
    const unchanged = await waitForState(page, (x) => x.frames > menu.frames + 30, 5000);
    check(held <= 64 * 1024 + 1 && unchanged.coinScore === want.coinScore &&
          JSON.stringify(unchanged.savedRun) === JSON.stringify(want.savedRun),
          `a 5 MB file is refused unread (${held} bytes reached the game) and nothing changes`);

    // ---- out of the browser as a download, back into the native game ----------------------------
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    // The menu an import reopens shows the settings panel again.
    if (!(await state(page)).buttons.ExportButton) await tapButton(page, 'SettingsButton');
    await tapButton(page, 'ExportButton');
    const downloaded = path.join(downloads, 'skyblade-profile.json');
    check(await waitForFile(downloaded, 10000), 'Export hands the profile to the browser as a download');
    const second = path.join(work, 'native-2');
    native('--data-dir', second, '--import-profile', downloaded);
    const back = path.join(work, 'native-back.json');
    native('--data-dir', second, '--export-profile', back);
    check(JSON.stringify(portable(back)) === JSON.stringify(portable(exported)),
          'native -> browser -> native: the profile comes back unchanged');
    page.saveConsole();
    await page.close();

    // ---- the tab closed and opened again: the run continues ---------------------------------------
    page = await openGame(browser, url, 'continue', outDir);
    const offered = await waitForState(page, (x) => x.scene === 'FirstScene' && x.buttons.ContinueButton, 5000);
    check(offered && JSON.stringify(offered.savedRun) === JSON.stringify(want.savedRun),
          'after the tab is closed and opened again the run is offered');
    await tapButton(page, 'ContinueButton');
    const stageName = 'Stage' + want.savedRun.stage;
    const inStage = await waitForState(page, (x) => x.scene === stageName && x.stage, 10000);
    check(inStage && inStage.currentScore === want.savedRun.score && inStage.batCoins === want.savedRun.coins,
          `CONTINUE opens ${stageName} with the run's score ${want.savedRun.score} and its ${want.savedRun.coins} coins`);
    await synced(page);

    // ---- the browser killed during the stage, then started again -------------------------------------
    browser.process().kill('SIGKILL');
    await new Promise((resolve) => browser.process().once('exit', resolve));
    browser = await launch(browserProfile);
    page = await openGame(browser, url, 'killed', outDir);
    const after = await waitForState(page, (x) => x.scene === 'FirstScene' && x.buttons.ContinueButton, 5000);
    check(after && JSON.stringify(after.savedRun) === JSON.stringify(want.savedRun) &&
          after.coinScore === want.coinScore,
          'after the browser is killed during the stage, the run and the coins are still there');
    await tapButton(page, 'ContinueButton');
    const again = await waitForState(page, (x) => x.scene === stageName && x.stage, 10000);
    check(again && again.currentScore === want.savedRun.score && again.batCoins === want.savedRun.coins,
          `and it continues ${stageName} with the same score and coins`);
    page.saveConsole();
    await browser.close();
    browser = null;
    note('PASS');
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (server.listening) server.close();
    fs.rmSync(work, { recursive: true, force: true });
    fs.writeFileSync(path.join(outDir, 'log.txt'), log.join('\n') + '\n');
  }
}

main().catch((e) => {
  console.error('profile test: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
