// Starts Skyblade in the page. One tab per profile; the data folder is read from IndexedDB before
// the game starts and copied back after every write; the first tap unlocks the sound; the app's
// files are cached for playing offline. window.skyblade is what tests (and curious players) read.
'use strict';

(function () {
  const DATA_DIR = '/data';
  const canvas = document.getElementById('canvas');
  const messageBox = document.getElementById('message');
  const platform = window.skybladePlatform;  // platform.js

  // The page's uncaught errors, the first few: a trap in one of the game's frames stops its
  // frames without a word on the page (window.skyblade.errors() names it).
  const errors = [];
  function noteError(text) {
    if (errors.length < 8) errors.push(text.slice(0, 2000));
  }
  window.addEventListener('error', (e) => {
    const where = e.filename ? ' (' + e.filename + ':' + e.lineno + ')' : '';
    const stack = e.error && e.error.stack ? '\n' + e.error.stack : '';
    noteError(String(e.message || e.error) + where + stack);
  });
  window.addEventListener('unhandledrejection', (e) => {
    noteError('unhandled rejection: ' + String(e.reason && e.reason.stack ? e.reason.stack : e.reason));
  });

  function say(text) {
    hideLoading();
    messageBox.textContent = text;
    messageBox.style.display = 'block';
  }

  // ---- the download, with the loading screen's bar --------------------------------------------
  // The wasm is compiled while it streams in; the data package is read here and handed to the
  // game's loader, which then fetches nothing itself. The bar counts the bytes received of both
  // (as unpacked, against the sizes the build wrote in below; a file it has no size for counts
  // by its Content-Length).
  const SIZES = {/*@SIZES@*/};
  const loading = { received: {}, expected: {} };
  const bar = document.getElementById('loading-bar');
  function showProgress() {
    let got = 0, want = 0;
    for (const name of Object.keys(loading.expected)) {
      got += Math.min(loading.received[name] || 0, loading.expected[name]);
      want += loading.expected[name];
    }
    if (bar && want > 0) bar.style.transform = 'scaleX(' + (got / want).toFixed(3) + ')';
  }
  function counted(name, type) {
    loading.expected[name] = SIZES[name] || 0;
    loading.received[name] = 0;
    return fetch(name, { credentials: 'same-origin' }).then((res) => {
      if (!res.ok) throw new Error(name + ': HTTP ' + res.status);
      if (!SIZES[name]) loading.expected[name] = Number(res.headers.get('Content-Length')) || 0;
      if (!res.body || !window.TransformStream) return res;
      const counter = new TransformStream({
        transform(chunk, out) {
          loading.received[name] += chunk.byteLength;
          showProgress();
          out.enqueue(chunk);
        },
      });
      return new Response(res.body.pipeThrough(counter), { headers: { 'Content-Type': type } });
    });
  }
  function compileGame() {
    const response = counted('skyblade.wasm', 'application/wasm');
    if (WebAssembly.compileStreaming) {
      // A host that sends another MIME type makes streaming fail: compile from the bytes then.
      return WebAssembly.compileStreaming(response).catch(() =>
        counted('skyblade.wasm', 'application/wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
    }
    return response.then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
  }
  // The install manifest and the icons, after the first frame: nothing the menu draws waits for
  // them (the browser reads the manifest when it offers the install, the icon when it shows one).
  function addAppLinks() {
    if (document.querySelector('link[rel="manifest"]')) return;
    for (const [rel, href] of [['manifest', 'manifest.webmanifest'], ['icon', 'icon-192.png'],
                               ['apple-touch-icon', 'icon-192.png']]) {
      const link = document.createElement('link');
      link.rel = rel;
      link.href = href;
      if (rel === 'icon') {
        link.type = 'image/png';
        const blank = document.querySelector('link[rel="icon"]');
        if (blank) blank.remove();
      }
      document.head.appendChild(link);
    }
  }
  function hideLoading() {
    const screen = document.getElementById('loading');
    if (screen) screen.style.display = 'none';
  }

  // ---- the profile in IndexedDB ----------------------------------------------------------------
  const storage = {
    loaded: false,   // the stored folder was read; until then nothing is written back over it
    writes: 0,       // writes the game announced
    synced: 0,       // writes that are in IndexedDB
    syncing: false,
    pending: false,  // a write came while a copy was running: copy again after it
    failures: 0,
    lastError: '',
  };

  function saveData() {
    if (!storage.loaded) return;
    if (storage.syncing) {
      storage.pending = true;
      return;
    }
    storage.syncing = true;
    storage.pending = false;
    const upTo = storage.writes;
    Module.FS.syncfs(false, (err) => {
      storage.syncing = false;
      if (err) {
        storage.failures++;
        storage.lastError = String(err);
        console.warn('skyblade: the profile could not be saved to IndexedDB:', err);
      } else {
        storage.synced = Math.max(storage.synced, upTo);
      }
      if (storage.pending) saveData();
      else if (leaving) closeData();
    });
  }

  // WebKit starts the next page of this site (a reload) only once this one's connection to the
  // database is closed, which a page kept for going back does not do: it is closed on leaving,
  // once the last copy is in, and opened again by the next copy if the page comes back.
  let leaving = false;
  function closeData() {
    const idbfs = Module.FS && Module.FS.filesystems.IDBFS;
    if (!idbfs) return;
    for (const name of Object.keys(idbfs.dbs)) {
      idbfs.dbs[name].close();
      delete idbfs.dbs[name];
    }
  }
  function leave() {
    leaving = true;
    if (storage.synced < storage.writes) saveData();
    if (!storage.syncing) closeData();
  }

  // ---- the stages: fetched after the first menu frame ----------------------------------------
  // The menu draws none of them. Their names are in the game's folder from the start (empty until
  // the file comes), so the menu sees which stages exist; a stage asked for before the file is
  // here waits for it (Module.skybladeLaterFilesHere).
  const LATER = { file: 'skyblade-stages.json', dir: '/assets/stages', names: [/*@LATER@*/] };
  let later = null;
  function placeLaterNames() {
    const FS = Module.FS;
    FS.mkdirTree(LATER.dir);
    for (const name of LATER.names) FS.writeFile(LATER.dir + '/' + name, '');
  }
  // Fetched once, tried again a few times two seconds apart on a failed connection.
  function fetchLater() {
    if (!later) {
      later = (async () => {
        for (let tries = 5; ; tries--) {
          try {
            const res = await fetch(LATER.file, { credentials: 'same-origin' });
            if (!res.ok) throw new Error(LATER.file + ': HTTP ' + res.status);
            return await res.json();
          } catch (e) {
            if (tries <= 1) {
              console.warn('skyblade: the stages could not be loaded:', e);
              say('Skyblade could not be loaded. Check the connection and reload.');
              throw e;
            }
            await new Promise((resolve) => setTimeout(resolve, 2000));
          }
        }
      })();
    }
    return later;
  }
  function storeLater(files) {
    if (Module.skybladeLaterFilesHere) return;
    for (const [name, text] of Object.entries(files))
      Module.FS.writeFile(LATER.dir + '/' + name, text);
    Module.skybladeLaterFilesHere = true;
  }

  function loadData() {
    const FS = Module.FS;
    placeLaterNames();
    // A start in a stage (?scene=) reads its map before the first frame.
    if (startScene) {
      Module.addRunDependency('skyblade-stages');
      fetchLater().then((files) => {
        storeLater(files);
        Module.removeRunDependency('skyblade-stages');
      }, () => {});
    }
    FS.mkdir(DATA_DIR);
    FS.mount(FS.filesystems.IDBFS, {}, DATA_DIR);
    Module.addRunDependency('skyblade-data');
    FS.syncfs(true, (err) => {
      if (err) {
        // Play on with a fresh folder, but never copy it over a profile we could not read.
        console.warn('skyblade: no stored profile could be read (' + err + '); progress in ' +
                     'this tab will not be kept');
        storage.lastError = String(err);
      } else {
        storage.loaded = true;
      }
      Module.removeRunDependency('skyblade-data');
    });
  }

  // ---- sound: Android's browser only counts touchend, pointerup and click as a gesture ---------
  // The page makes the context itself (making one can take a tenth of a second) at the rate the
  // game makes its sounds (kDeviceRate in audio_mixer.cpp): the game then resamples nothing and
  // the browser converts for the device off the main thread. SDL uses the context it finds in
  // Module.SDL2.
  function makeAudioContext() {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return undefined;
    try {
      return new Context({ sampleRate: 22050, latencyHint: 'interactive' });
    } catch (e) {
      return new Context();  // a browser that cannot run at that rate: SDL converts
    }
  }
  const unlockEvents = ['touchend', 'pointerup', 'click', 'keydown'];
  function unlockAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (!ctx) return;  // not opened yet: the next gesture tries again
    if (ctx.state === 'running') {
      for (const type of unlockEvents) document.removeEventListener(type, unlockAudio, true);
      return;
    }
    ctx.resume().then(unlockAudio, () => {});
  }

  // ---- the game --------------------------------------------------------------------------------
  // Page times (ms since navigation started) of the steps to the first frame.
  const timing = { bootMs: performance.now(), startMs: null, compiledMs: null, dataMs: null,
                   scriptMs: null, runtimeReadyMs: null, firstFrameMs: null };
  // A few of the desktop options can be given in the address, for tests and demos:
  // ?seed=N (repeatable runs), ?scene=Stage3 or ?scene=Daily2027-01-02 (start there),
  // ?autoplay (the game plays itself),
  // ?nohints (no newcomer's hints).
  const args = ['--assets', '/assets', '--data-dir', DATA_DIR];
  const query = new URLSearchParams(location.search);
  const seed = query.get('seed');
  if (seed && /^[0-9]{1,19}$/.test(seed)) args.push('--seed', seed);
  const scene = query.get('scene');
  const startScene = scene && /^[A-Za-z0-9-]{1,32}$/.test(scene);  // a daily's has dashes
  if (startScene) args.push('--scene', scene);
  if (query.has('autoplay')) args.push('--autoplay');
  if (query.has('nohints')) args.push('--no-hints');

  window.Module = {
    canvas,
    SDL2: {},
    arguments: args,
    preRun: [loadData],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    skybladeDataWritten() {
      storage.writes++;
      platform.dataWritten();
      saveData();
    },
    skybladeScene: (name) => platform.scene(name),
    skybladeVibrate: () => platform.vibrate(),
    // The game's wasm, compiled from the stream started at boot.
    instantiateWasm(imports, done) {
      wasmCompiled
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => done(instance, module)))
        .catch((e) => {
          console.warn('skyblade: the game could not be compiled:', e);
          say('Skyblade could not be loaded. Check the connection and reload.');
        });
      return {};
    },
    // The data package, already here when the game's script runs.
    getPreloadedPackage(name) {
      const bytes = preloaded[name];
      delete preloaded[name];
      return bytes || null;
    },
    onRuntimeInitialized() {
      timing.runtimeReadyMs = performance.now();  // compiled, data loaded: main comes next
    },
    skybladeFirstFrame() {
      timing.firstFrameMs = performance.now();  // since navigation started
      hideLoading();
      platform.firstFrame();  // a replay the address brought may be watched now
      fetchLater().then(storeLater, () => {});
      addAppLinks();
    },
    skybladeStopped() {
      say('Skyblade stopped. Reload the page to play again.');
    },
    onAbort() {
      say('Skyblade stopped. Reload the page to play again.');
    },
  };

  function readJson(fn) {
    return fn ? JSON.parse(Module.UTF8ToString(fn())) : null;
  }
  window.skyblade = {
    state: () => readJson(Module._skyblade_dump_state),
    frameStats: () => readJson(Module._skyblade_frame_stats),
    storage: () => Object.assign({}, storage),
    platform: platform.state,
    errors: () => errors.slice(),
    timing,
    saveData,
  };

  let wasmCompiled = null;
  const preloaded = {};
  function start() {
    timing.startMs = performance.now();
    wasmCompiled = compileGame();
    wasmCompiled.then(() => { timing.compiledMs = performance.now(); }, () => {});
    for (const type of unlockEvents) document.addEventListener(type, unlockAudio, true);
    // Hidden or leaving: copy what is there now (the game pauses itself when hidden). A hidden
    // page's sound device is stopped too: its callbacks would go on mixing silence.
    let soundHeld = false;
    document.addEventListener('visibilitychange', () => {
      const ctx = Module.SDL2 && Module.SDL2.audioContext;
      if (document.visibilityState === 'hidden') {
        saveData();
        if (ctx && ctx.state === 'running') {
          soundHeld = true;
          ctx.suspend().catch(() => {});
        }
      } else if (soundHeld && ctx) {
        soundHeld = false;
        ctx.resume().catch(() => {});
      }
    });
    window.addEventListener('pagehide', leave);
    window.addEventListener('pageshow', () => { leaving = false; });

    if (startScene) fetchLater().catch(() => {});  // alongside the rest (see loadData)
    const script = document.createElement('script');
    script.src = 'skyblade.js';
    script.onload = () => {
      timing.scriptMs = performance.now();
      // Made while the game compiles off the main thread, before main opens the sound.
      if (!Module.SDL2.audioContext) Module.SDL2.audioContext = makeAudioContext();
    };
    script.onerror = () => say('Skyblade could not be loaded. Check the connection and reload.');
    // The game's script runs once its data is here (it was fetched alongside, see index.html).
    counted('skyblade.data', 'application/octet-stream')
      .then((r) => r.arrayBuffer())
      .then((bytes) => {
        timing.dataMs = performance.now();
        preloaded['skyblade.data'] = bytes;
        document.body.appendChild(script);
      })
      .catch((e) => {
        console.warn('skyblade: the game data could not be loaded:', e);
        say('Skyblade could not be loaded. Check the connection and reload.');
      });

    if ('serviceWorker' in navigator) {
      const register = () => navigator.serviceWorker.register('sw.js').catch((e) => {
        console.warn('skyblade: no offline copy (' + e + ')');
      });
      if (document.readyState === 'complete') register();
      else window.addEventListener('load', register);
    }
  }

  // A second tab would write over the first one's profile: it waits for its turn instead.
  const alreadyOpen = 'Skyblade is already open in another tab or window. Close it there to play here.';
  platform.oneTab(start, () => say(alreadyOpen), () => {
    storage.loaded = false;  // another tab has the profile now: never write over it
    if (window.Module.pauseMainLoop) Module.pauseMainLoop();
    say(alreadyOpen);
  });
})();
