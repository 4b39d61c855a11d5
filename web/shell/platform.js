// What the page does for the phone around the game, each only where the browser has it: one tab
// per profile (Web Locks, else a heartbeat in localStorage), the screen kept awake in a stage,
// vibrations, persistent storage asked for once something is stored. boot.js calls these;
// window.skyblade.platform() shows their state to tests.
'use strict';

(function () {
  const state = {
    tabGuard: '',         // 'locks' or 'heartbeat'
    wakeLock: 'none',     // 'none', 'held', 'released', 'unsupported', 'refused'
    wakeLockRequests: 0,
    vibrations: 0,
    persist: 'not asked', // 'not asked', 'asked', 'granted', 'denied', 'unsupported'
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

  window.skybladePlatform = {
    oneTab,
    scene,
    vibrate,
    dataWritten,
    state: () => Object.assign({}, state),
  };
})();
