// What the page does for the phone around the game, each only where the browser has it: one tab
// per profile (Web Locks, else a heartbeat in localStorage), the screen kept awake in a stage,
// vibrations, persistent storage asked for once something is stored, replays shared as links
// (the replay, compressed, in the address's fragment) and watched from one. boot.js and the game
// call these; window.skyblade.platform() shows their state to tests.
'use strict';

(function () {
  const state = {
    tabGuard: '',         // 'locks' or 'heartbeat'
    wakeLock: 'none',     // 'none', 'held', 'released', 'unsupported', 'refused'
    wakeLockRequests: 0,
    vibrations: 0,
    persist: 'not asked', // 'not asked', 'asked', 'granted', 'denied', 'unsupported'
    share: 'none',        // the last link made: 'none', 'pending', 'copied', 'shown'
    shareLink: '',
    arrived: 'none',      // a replay in the address: 'none', 'reading', 'ready', 'damaged',
                          // 'too-large', 'handed' (to the game)
  };

  // ---- WebGL switched off --------------------------------------------------------------------------
  // WebKit with WebGL off has no WebGLRenderingContext at all, and the runtime's context check
  // (instanceof) would throw instead of finding no WebGL: a stand-in lets the game fall back to
  // its 2D canvas.
  if (typeof window.WebGLRenderingContext === 'undefined') {
    window.WebGLRenderingContext = function WebGLRenderingContext() {};
  }

  // ---- one tab per profile ------------------------------------------------------------------------
  // Without Web Locks (iOS before 15.4) the open tab stamps localStorage every second; a new tab
  // that finds a fresh stamp of another tab does not start. A tab whose stamp another one took
  // over (it was asleep in the background too long) stops writing and says so.
  const HEARTBEAT_KEY = 'skyblade-open-tab';
  const HEARTBEAT_MS = 1000;
  const STALE_MS = 4000;

  function heartbeatGuard(start, refuse, yieldTab) {
    const me = Math.random().toString(36).slice(2) + Date.now().toString(36);
    const read = () => {
      try {
        return JSON.parse(localStorage.getItem(HEARTBEAT_KEY) || 'null');
      } catch (e) {
        return null;
      }
    };
    const other = read();
    if (other && other.id !== me && Math.abs(Date.now() - other.at) < STALE_MS) {
      refuse();
      return;
    }
    const stamp = () => {
      const now = read();
      if (now && now.id !== me && Math.abs(Date.now() - now.at) < STALE_MS) {
        clearInterval(timer);
        yieldTab();
        return;
      }
      try {
        localStorage.setItem(HEARTBEAT_KEY, JSON.stringify({ id: me, at: Date.now() }));
      } catch (e) {
        // No storage at all (a private window of an old browser): nothing to guard.
      }
    };
    const timer = setInterval(stamp, HEARTBEAT_MS);
    stamp();
    window.addEventListener('pagehide', () => {
      const now = read();
      if (now && now.id === me) localStorage.removeItem(HEARTBEAT_KEY);
    });
    start();
  }

  function oneTab(start, refuse, yieldTab) {
    if (navigator.locks && navigator.locks.request) {
      state.tabGuard = 'locks';
      navigator.locks.request('skyblade-profile', { ifAvailable: true }, (lock) => {
        if (!lock) {
          refuse();
          return undefined;
        }
        start();
        return new Promise(() => {});  // held for as long as this page lives
      });
    } else {
      state.tabGuard = 'heartbeat';
      heartbeatGuard(start, refuse, yieldTab);
    }
  }

  // ---- the screen stays on during a stage -----------------------------------------------------------
  let inStage = false;
  let sentinel = null;

  function holdScreen() {
    if (!('wakeLock' in navigator)) {
      state.wakeLock = 'unsupported';
      return;
    }
    if (sentinel || document.visibilityState !== 'visible') return;
    state.wakeLockRequests++;
    navigator.wakeLock.request('screen').then((s) => {
      if (!inStage) {
        s.release();
        return;
      }
      sentinel = s;
      state.wakeLock = 'held';
      // The browser lets go itself when the page is hidden; visibilitychange asks again.
      s.addEventListener('release', () => {
        if (sentinel === s) sentinel = null;
        state.wakeLock = 'released';
      });
    }, () => {
      state.wakeLock = 'refused';
    });
  }

  function releaseScreen() {
    if (!sentinel) return;
    const s = sentinel;
    sentinel = null;
    s.release().catch(() => {});
  }

  function scene(name) {
    inStage = /^Stage[0-9]+$/.test(name);
    if (inStage) holdScreen();
    else releaseScreen();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'visible' && inStage) holdScreen();
  });

  // ---- vibrations (the game asks only when the player's vibration setting is on) ---------------------
  function vibrate() {
    if (typeof navigator.vibrate !== 'function') return 0;
    state.vibrations++;
    navigator.vibrate(40);
    return 1;
  }

  // ---- persistent storage: asked once, in the first tap after something was stored -------------------
  // Firefox shows a prompt, which needs a tap; Chromium decides by itself.
  let stored = false;
  function dataWritten() {
    stored = true;
  }
  function askPersist() {
    if (!stored || state.persist !== 'not asked') return;
    document.removeEventListener('touchend', askPersist, true);
    document.removeEventListener('click', askPersist, true);
    if (!navigator.storage || typeof navigator.storage.persist !== 'function') {
      state.persist = 'unsupported';
      return;
    }
    state.persist = 'asked';
    navigator.storage.persist().then((granted) => {
      state.persist = granted ? 'granted' : 'denied';
    }, () => {
      state.persist = 'denied';
    });
  }
  document.addEventListener('touchend', askPersist, true);
  document.addEventListener('click', askPersist, true);

  // ---- replays shared as links ----------------------------------------------------------------
  // <page>#replay=<the replay's text, deflated (raw) and in base64url>. A kept replay is at most
  // 256 KiB (kMaxDailyReplayBytes); what the link holds is never unpacked past that, so a small
  // hostile link cannot fill the memory.
  const MOST_REPLAY_BYTES = 256 * 1024;
  const MOST_LINK_CHARS = 512 * 1024;
  const FRAGMENT = /^#replay=([A-Za-z0-9_-]*)$/;

  function base64url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }
  function unbase64url(text) {
    if (text.length % 4 === 1) throw new Error('not base64url');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }
  async function through(stream, bytes, most) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const parts = [];
    let total = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      total += value.length;
      if (total > most) {
        reader.cancel().catch(() => {});
        return null;
      }
      parts.push(value);
    }
    const out = new Uint8Array(total);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  let linkBox = null;
  function showLink(link) {
    if (!linkBox) {
      linkBox = document.createElement('div');
      linkBox.id = 'skyblade-share-link';
      linkBox.style.cssText = 'position:fixed;left:0;right:0;bottom:0;padding:8px;display:flex;' +
        'gap:8px;background:rgba(8,10,24,0.92);z-index:10';
      const field = document.createElement('input');
      field.readOnly = true;
      field.style.cssText = 'flex:1;font:14px sans-serif;min-width:0';
      const close = document.createElement('button');
      close.textContent = '\u2715';
      close.setAttribute('aria-label', 'Close');
      close.onclick = () => { linkBox.style.display = 'none'; };
      linkBox.append(field, close);
      document.body.appendChild(linkBox);
    }
    const field = linkBox.querySelector('input');
    field.value = link;
    linkBox.style.display = 'flex';
    field.focus();
    field.select();
  }

  function shareReplay(bytes) {
    state.share = 'pending';
    if (typeof CompressionStream !== 'function') {
      state.share = 'none';
      return;
    }
    through(new CompressionStream('deflate-raw'), bytes, Infinity).then((packed) => {
      // The page without its query: the demo options (?autoplay, ?scene=) stay here.
      const link = location.origin + location.pathname + '#replay=' + base64url(packed);
      state.shareLink = link;
      const copied = navigator.clipboard && navigator.clipboard.writeText
        ? navigator.clipboard.writeText(link) : Promise.reject(new Error('no clipboard'));
      copied.then(() => { state.share = 'copied'; }, () => {
        state.share = 'shown';
        showLink(link);
      });
    }, (e) => {
      console.warn('skyblade: no link could be made: ' + e);
      state.share = 'none';
    });
  }

  let arrived = null;  // {bytes} or {problem}, until the game takes it
  let firstFrameShown = false;
  function readFragment() {
    const match = FRAGMENT.exec(location.hash);
    if (!location.hash.startsWith('#replay=')) return;
    state.arrived = 'reading';
    const refuse = (problem) => {
      arrived = { problem };
      state.arrived = problem;
    };
    if (!match) return refuse('damaged');
    if (match[1].length > MOST_LINK_CHARS) return refuse('too-large');
    if (typeof DecompressionStream !== 'function') return refuse('damaged');
    let packed;
    try {
      packed = unbase64url(match[1]);
    } catch (e) {
      return refuse('damaged');
    }
    through(new DecompressionStream('deflate-raw'), packed, MOST_REPLAY_BYTES).then((bytes) => {
      if (!bytes) return refuse('too-large');
      arrived = { bytes };
      state.arrived = 'ready';
    }, () => refuse('damaged'));
  }
  // Handed to the game once its first frame is shown (the menu's, or the stage's it opened on);
  // the address loses the fragment then, so a reload does not play it again.
  function takeArrivedReplay() {
    if (!arrived || !firstFrameShown) return null;
    const out = arrived;
    arrived = null;
    state.arrived = 'handed';
    history.replaceState(history.state, '', location.href.split('#')[0]);
    return out;
  }
  readFragment();
  window.addEventListener('hashchange', readFragment);  // a link pasted into the open page

  window.skybladePlatform = {
    oneTab,
    scene,
    vibrate,
    dataWritten,
    shareReplay,
    shareState: () => state.share,
    takeArrivedReplay,
    firstFrame: () => { firstFrameShown = true; },
    state: () => Object.assign({}, state),
  };
})();
