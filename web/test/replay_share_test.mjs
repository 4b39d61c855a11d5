// A daily replay leaves the browser and comes back as a link: the daily of a fixed day is played
// in Chromium until its best is kept with its replay; the menu's Share hands the replay over as a
// download (the same bytes the native game exports from that browser's store) and as a link to
// the page with the replay in its fragment; the link opened in a new page watches the replay to
// its end, ending as the replay claims, with the profile as it was and the fragment gone. A
// natively recorded daily, packed into such a link by this script, watches the same way in the
// browser, and the browser's download verifies natively. Bad fragments (not base64url, not
// deflated, no replay, another version, no daily stage, too large) are refused on screen.
//   node web/test/replay_share_test.mjs SITE_DIR OUT_DIR NATIVE_SKYBLADE
// Every wait is on the page's state or on a file, with a time limit; no step sleeps for a fixed
// time. The page's clock is moved to the test's day (its pace is the real one).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import { startServer } from '../serve.mjs';
import { launch, openGame, runNative, state, synced, tapButton, waitForFile, waitForState } from './game_page.mjs';

const [siteDir, outDir, nativeGame] = process.argv.slice(2);
if (!siteDir || !outDir || !nativeGame) {
  console.error('usage: node web/test/replay_share_test.mjs SITE_DIR OUT_DIR NATIVE_SKYBLADE');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const PORT = Number(process.env.SKYBLADE_REPLAY_TEST_PORT || 0);
const DAY = '2027-01-02';
const NOON = Date.UTC(2027, 0, 2, 12);

const log = [];
function note(line) {
  console.log('replay share test: ' + line);
  log.push(line);
}
function check(condition, what) {
  if (!condition) throw new Error('FAIL: ' + what);
  note('ok: ' + what);
}
const native = (...args) => runNative(nativeGame, ...args);

// The page's clock reads the test's day; the game takes "today" from it.
const onTheDay = (page) => page.evaluateOnNewDocument((noon) => {
  const real = Date.now.bind(Date);
  const offset = noon - real();
  Date.now = () => real() + offset;
}, NOON);

// What a replay file claims, from its claim lines.
function claims(text) {
  const out = {};
  for (const m of text.matchAll(/^claim (score|coins|outcome) (\S+)$/gm))
    out[m[1]] = m[1] === 'outcome' ? m[2] : Number(m[2]);
  return out;
}
const framesOf = (text) => Number((/^frames (\d+)$/m.exec(text) || [0, 0])[1]);
const packed = (bytes) => zlib.deflateRawSync(bytes).toString('base64url');

// Plays the replay the page was opened on (or handed) to its end and back to the menu.
async function watchedToTheEnd(page, text, what) {
  const started = await waitForState(page, (x) => x.replayWatch.watching && x.scene === `Daily${DAY}`, 20000);
  check(started, `${what}: the stage opens as a replay`);
  const ms = (framesOf(text) / 60) * 1000 * 3 + 30000;
  const ended = await waitForState(page, (x) => x.replayWatch.ended, ms);
  const want = claims(text);
  const got = ended && ended.replayWatch.ended;
  check(got && ['score', 'coins', 'outcome'].every((k) => got[k] === want[k]),
        `${what}: it plays to its end as it claims (${JSON.stringify(got)})`);
  const menu = await waitForState(page, (x) => x.scene === 'FirstScene' && !x.replayWatch.watching, 20000);
  check(menu, `${what}: the menu comes back`);
  return menu;
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'skyblade-replay-test-'));
  const server = await startServer(siteDir, PORT);
  const base = `http://127.0.0.1:${server.address().port}/`;
  let browser;
  let page = null;
  try {
    browser = await launch(path.join(work, 'chromium'));
    await browser.defaultBrowserContext().overridePermissions(base.replace(/\/$/, ''),
      ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);

    // ---- the day's best, played in the page ---------------------------------------------------
    page = await openGame(browser, `${base}?scene=Daily${DAY}&autoplay&seed=5&nohints`, 'play', outDir, onTheDay);
    const played = await waitForState(page, (x) => x.stage && (x.stage.stageWon || x.stage.runLost), 180000);
    check(played, `the autoplayer finishes the daily of ${DAY} (score ${played && played.currentScore})`);
    // Back to the menu, as a player leaves the stage: the attempt ends and its best is kept.
    await tapButton(page, 'BackButton');
    check(await waitForState(page, (x) => x.scene === 'FirstScene' && x.buttons.DailyShareButton, 20000),
          'the menu offers the kept replay');
    await synced(page);
    const downloads = path.join(work, 'downloads');
    fs.mkdirSync(downloads);
    const cdp = await page.createCDPSession();
    await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    await tapButton(page, 'DailyShareButton');
    const downloaded = path.join(downloads, `skyblade-daily-${DAY}.replay`);
    check(await waitForFile(downloaded, 15000), 'Share hands the replay over as a download');
    const shared = await page.waitForFunction(() => {
      const p = window.skyblade.platform();
      return p.share === 'copied' || p.share === 'shown' ? p : null;
    }, { timeout: 15000, polling: 50 }).then((h) => h.jsonValue());
    note(`the link is ${shared.share} (${shared.shareLink.length} characters)`);
    check(shared.shareLink.startsWith(`${base}#replay=`), 'the link is the page with the replay in its fragment');
    const told = await waitForState(page, (x) => x.replayWatch.note === 'Replay downloaded', 5000);
    check(told, 'the menu says the replay was downloaded');
    const text = fs.readFileSync(downloaded, 'utf8');

    // The download is the replay the browser's store keeps: the native game exports the same
    // bytes from a copy of that store.
    const store = path.join(work, 'browser-store');
    fs.mkdirSync(store);
    const files = await page.evaluate(() => {
      const FS = window.Module.FS;
      return FS.readdir('/data').filter((n) => n !== '.' && n !== '..' && !n.endsWith('-shm') && !n.includes('lock'))
        .filter((n) => FS.isFile(FS.stat('/data/' + n).mode))
        .map((n) => [n, Array.from(FS.readFile('/data/' + n))]);
    });
    for (const [name, bytes] of files) fs.writeFileSync(path.join(store, name), Buffer.from(bytes));
    const exported = path.join(work, 'native-export.replay');
    native('--data-dir', store, '--export-daily-replay', DAY, exported);
    check(fs.readFileSync(exported).equals(fs.readFileSync(downloaded)),
          'the download holds the bytes of the kept replay');
    let verdictText;
    try {
      verdictText = native('--verify-replay', downloaded);
    } catch (e) {
      verdictText = e.stdout || '{}';  // exit 1: played otherwise than claimed
    }
    const verdict = JSON.parse(verdictText);
    check(verdict.verified && verdict.daily === DAY,
          `the browser's download verifies natively (${JSON.stringify(verdict.played)})`);
    const before = await state(page);
    page.saveConsole();
    await page.close();
    page = null;

    // ---- the link, opened ----------------------------------------------------------------------
    page = await openGame(browser, shared.shareLink, 'link', outDir, onTheDay);
    const back = await watchedToTheEnd(page, text, 'the share link');
    check(back.coinScore === before.coinScore && back.bestScore === before.bestScore,
          `the profile is as it was (coins ${back.coinScore})`);
    check((await page.evaluate(() => location.href)) === base,
          'the fragment is gone from the address');

    // ---- the other way round: a native recording (its first ten seconds), packed into a link here ---
    const recorded = path.join(work, 'native.replay');
    native('--headless', '--daily', DAY, '--autoplay', '--autoplay-skill', 'casual', '--seed', '8',
           '--until-outcome', '--record', recorded);
    const nativeText = fs.readFileSync(recorded, 'utf8');
    await page.evaluate((f) => { location.hash = f; }, '#replay=' + packed(fs.readFileSync(recorded)));
    await watchedToTheEnd(page, nativeText, 'a native recording');

    // ---- bad fragments -------------------------------------------------------------------------
    const good = text;
    const cases = [
      ['not base64url', '#replay=no*such!', 'The link is damaged'],
      // A first byte of 7: the last block, of the reserved type, which no inflater takes.
      ['not deflated', '#replay=' + Buffer.from([7, 0x12, 0x34, 0x56]).toString('base64url'), 'The link is damaged'],
      ['no replay', '#replay=' + packed(Buffer.from('{"version": 1}\n')), 'Not a Skyblade replay'],
      ['another version', '#replay=' + packed(Buffer.from(good.replace(/^skyblade-replay \d+/, 'skyblade-replay 9'))),
       'A replay of another version'],
      ['no daily stage', '#replay=' + packed(Buffer.from(good.replace(/^scene .*$/m, 'scene Stage3'))),
       'Not a replay of a daily stage'],
      ['too large unpacked', '#replay=' + packed(Buffer.from(good + '\n'.repeat(300 * 1024))), 'Too large to be a replay'],
      ['too long a link', '#replay=' + 'A'.repeat(600 * 1024), 'Too large to be a replay'],
    ];
    const menu = await state(page);
    for (const [what, fragment, message] of cases) {
      await page.evaluate((f) => { location.hash = f; }, fragment);
      await page.waitForFunction(() => window.skyblade.platform().arrived === 'handed', { timeout: 10000, polling: 50 });
      const s = await waitForState(page, (x) => x.frames > menu.frames, 5000);
      check(s.scene === 'FirstScene' && !s.replayWatch.watching && s.replayWatch.note === 'Replay not watched' &&
            s.replayWatch.detail === message && s.coinScore === before.coinScore,
            `${what}: refused with "${s.replayWatch.detail}", nothing changed`);
    }
    check((await page.evaluate(() => window.skyblade.errors())).length === 0, 'no error on the page');
    page.saveConsole();
    note('PASS');
  } catch (e) {
    if (page) page.saveConsole();
    throw e;
  } finally {
    if (browser) await browser.close().catch(() => {});
    server.close();
    fs.writeFileSync(path.join(outDir, 'replay-share-test.txt'), log.join('\n') + '\n');
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error('replay share test: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
