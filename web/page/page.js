// Kavaroo's page: loads the game (kavaroo.js and kavaroo.wasm, or kavaroo-simd.js and
// kavaroo-simd.wasm where the browser runs WebAssembly's 128-bit vector instructions; both read
// the assets from kavaroo.data), gives it the canvas,
// the player's fingers, mouse and keys, sound, the tab's lifecycle and storage in IndexedDB,
// and offers window.kavaroo to scripts (tests, the benchmark):
//   kavaroo.ready       a promise, resolved once the first frame is on the canvas
//   kavaroo.summary()   the --summary line of the native program, as a string
//   kavaroo.frame()     the frames run so far
//   kavaroo.finished()  whether the page stopped stepping (frames=N reached, or the game ended)
//   kavaroo.paused()    whether the player paused the game (P; any key or touch resumes)
//   kavaroo.stored()    a promise, resolved once everything the game wrote so far is in IndexedDB
//   kavaroo.step(n)     runs n frames at once (the benchmark)
//   kavaroo.toPage(x, y)  a point in design units to CSS pixels of the page
//   kavaroo.sound()     the sound's state: {context: the audio context's state or 'none', music:
//                       the music's file or null, effects: how many effects started so far}
//   kavaroo.firstFrameMs  milliseconds from the start of the page's load to the first frame
//   kavaroo.build       which game the page loaded: 'simd' or 'plain'
//   kavaroo.frameTimes  milliseconds of each of the last drawn frames (steps, drawing and the
//                       copy to the canvas), for the benchmark
//   kavaroo.presentTimes  milliseconds of the copy to the canvas alone, for the same frames
// The address takes the program's options by name: ?seed=7&start=runner&autoplay=1&frames=600
// (also log, no-ads, screen=WxH); a flag is on with 1, true or no value.
'use strict';

(function () {
  const canvas = document.getElementById('screen');
  const message = document.getElementById('message');
  const ctx2d = canvas.getContext('2d', { alpha: false });

  // The command line made from the address. Unknown names go through too, so that the game
  // says what is wrong with them, as the program does.
  const kFlags = ['autoplay', 'log', 'no-ads'];
  function commandLine(search) {
    const words = [];
    for (const [name, value] of new URLSearchParams(search)) {
      if (kFlags.includes(name)) {
        if (value === '' || value === '1' || value === 'true') words.push('--' + name);
        else if (value !== '0' && value !== 'false') words.push('--' + name, value);
      } else {
        words.push('--' + name, value);
      }
    }
    return words;
  }

  function say(text) {
    message.textContent = text;
    message.hidden = false;
  }

  // The keys of the table (shell/controls.h, shell::Key), by the browser's names.
  const kKeys = {
    ArrowRight: 1, ' ': 2, Spacebar: 2, ArrowUp: 3, ArrowDown: 4, Enter: 5,
    h: 6, H: 6, r: 7, R: 7, Escape: 8, Backspace: 9, GoBack: 10, BrowserBack: 10, p: 11, P: 11, Pause: 11,
  };
  const kBackKey = 10;

  // ---- sound: Web Audio, unlocked by the first touch or key ------------------------------
  const audio = {
    context: null,
    unlocked: false,
    paused: false,
    buffers: new Map(),  // path -> Promise<AudioBuffer>
    effects: new Map(),  // id -> source node
    nextId: 1,
    effectsStarted: 0,
    music: null,         // {path, loop, source}
    musicGain: null,
    volume: 1,
    fs: null,

    ensureContext() {
      if (this.context) return this.context;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      this.context = new Context();
      this.musicGain = this.context.createGain();
      this.musicGain.gain.value = this.volume;
      this.musicGain.connect(this.context.destination);
      return this.context;
    },
    unlock() {
      if (this.unlocked) return;
      const c = this.ensureContext();
      if (!c) return;
      this.unlocked = true;
      if (!this.paused) c.resume();
      if (this.music && !this.music.source) this.startMusic();
    },
    buffer(path) {
      let b = this.buffers.get(path);
      if (!b) {
        const bytes = this.fs.readFile(path);
        b = this.context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
        this.buffers.set(path, b);
      }
      return b;
    },
    playEffect(path, loop, pitch, pan, gain) {
      // Before the first touch the browser plays nothing; an effect then would sound late.
      if (!this.unlocked || this.paused || this.context.state !== 'running') return 0;
      const id = this.nextId++;
      this.buffer(path).then((buffer) => {
        const c = this.context;
        const source = c.createBufferSource();
        source.buffer = buffer;
        source.loop = loop;
        source.playbackRate.value = pitch;
        const g = c.createGain();
        g.gain.value = gain;
        let node = source;
        if (pan !== 0 && c.createStereoPanner) {
          const p = c.createStereoPanner();
          p.pan.value = pan;
          node.connect(p);
          node = p;
        }
        node.connect(g);
        g.connect(c.destination);
        this.effects.set(id, source);
        source.onended = () => this.effects.delete(id);
        source.start();
        this.effectsStarted++;
      }).catch(() => {});
      return id;
    },
    stopEffect(id) {
      const s = this.effects.get(id);
      if (s) { s.stop(); this.effects.delete(id); }
    },
    playMusic(path, loop) {
      this.stopMusic(false);
      this.music = { path, loop, source: null };
      if (this.unlocked) this.startMusic();
    },
    startMusic() {
      const m = this.music;
      this.buffer(m.path).then((buffer) => {
        if (this.music !== m || m.source) return;
        const source = this.context.createBufferSource();
        source.buffer = buffer;
        source.loop = m.loop;
        source.connect(this.musicGain);
        source.start();
        m.source = source;
      }).catch(() => {});
    },
    stopMusic(release) {
      if (this.music && this.music.source) this.music.source.stop();
      if (release && this.music) this.buffers.delete(this.music.path);
      this.music = null;
    },
    setMusicVolume(v) {
      this.volume = v;
      if (this.musicGain) this.musicGain.gain.value = v;
    },
    setPaused(p) {
      this.paused = p;
      if (!this.context || !this.unlocked) return;
      if (p) this.context.suspend(); else this.context.resume();
    },
  };

  // ---- share and rate: the Web Share API where the browser has it -----------------------
  function share(title, text) {
    if (!navigator.share) return false;
    const data = { title, text, url: location.origin + location.pathname };
    // The best run goes with it, as a run file, where the browser shares files.
    const best = game && game.FS.analyzePath('/data/best.run').exists ? game.FS.readFile('/data/best.run') : null;
    if (best && window.File && navigator.canShare) {
      const files = [new File([best], 'kavaroo-best.run', { type: 'application/octet-stream' })];
      if (navigator.canShare({ files })) data.files = files;
    }
    navigator.share(data).catch(() => {});
    return true;
  }

  // ---- storage: the data folder in IndexedDB ------------------------------------------------
  // The game writes its settings and its Play Games file into /data (the browser's memory);
  // each change seen after a frame is copied into IndexedDB, and stored() waits for that copy.
  const storage = {
    fs: null,
    seen: '',        // the data folder's files as of the last look: name, size, time
    changes: 0,      // changes seen so far
    durable: 0,      // changes known to be in IndexedDB
    syncing: false,
    waiters: [],     // {upTo, resolve, reject}
    failed: null,

    signature() {
      const parts = [];
      const walk = (dir) => {
        for (const name of this.fs.readdir(dir)) {
          if (name === '.' || name === '..') continue;
          const path = dir + '/' + name;
          const st = this.fs.stat(path);
          if (this.fs.isDir(st.mode)) walk(path);
          else parts.push(path + ':' + st.size + ':' + st.mtime.getTime());
        }
      };
      walk('/data');
      return parts.join('|');
    },
    look() {
      const now = this.signature();
      if (now !== this.seen) {
        this.seen = now;
        this.changes++;
        this.sync();
      }
    },
    sync() {
      if (this.syncing) return;
      this.syncing = true;
      const upTo = this.changes;
      this.fs.syncfs(false, (err) => {
        this.syncing = false;
        if (err) {
          this.failed = err;
          for (const w of this.waiters.splice(0)) w.reject(new Error('IndexedDB write failed: ' + err));
          return;
        }
        this.durable = upTo;
        this.waiters = this.waiters.filter((w) => (w.upTo <= upTo ? (w.resolve(), false) : true));
        if (this.changes > upTo) this.sync();
      });
    },
    stored() {
      this.look();
      if (this.durable >= this.changes) return Promise.resolve();
      return new Promise((resolve, reject) => this.waiters.push({ upTo: this.changes, resolve, reject }));
    },
  };

  // ---- the game -------------------------------------------------------------------------
  // The game is built twice: with SIMD128 and bulk memory (the renderer draws four pixels at a
  // time and copies with memory.copy) and without, for the phones whose browsers lack them. This
  // module validates only where the browser has both: one function that runs
  // memory.copy(0, 0, 0) and returns i8x16.splat(0).
  const kSimdProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,        // types: () -> v128
    0x03, 0x02, 0x01, 0x00,                          // one function of that type
    0x05, 0x03, 0x01, 0x00, 0x00,                    // a memory of no pages
    0x0a, 0x12, 0x01, 0x10, 0x00,                    // the function's code:
    0x41, 0x00, 0x41, 0x00, 0x41, 0x00, 0xfc, 0x0a, 0x00, 0x00,  // memory.copy
    0x41, 0x00, 0xfd, 0x0f, 0x0b,                    // i8x16.splat, end
  ]);
  function hasSimd() {
    try {
      return typeof WebAssembly === 'object' && WebAssembly.validate(kSimdProbe);
    } catch (e) {
      return false;
    }
  }
  const build = hasSimd() ? 'simd' : 'plain';
  const gameName = build === 'simd' ? 'kavaroo-simd' : 'kavaroo';
  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(src + ' did not load'));
      document.head.appendChild(script);
    });
  }

  let game = null;      // the module
  let api = null;       // its functions
  let image = null;     // ImageData over the game's picture in the wasm memory
  let running = false;
  let stopped = false;  // a failure: no more frames
  let firstFrameResolve;
  const ready = new Promise((resolve) => { firstFrameResolve = resolve; });
  const kavaroo = (window.kavaroo = {
    ready,
    build,
    firstFrameMs: null,
    frameTimes: [],
    presentTimes: [],
    summary: () => (api ? game.UTF8ToString(api.summary()) : ''),
    frame: () => (api ? api.frames() : 0),
    finished: () => (api ? api.finished() === 1 : false),
    paused: () => (api ? api.paused() === 1 : false),
    stored: () => storage.stored(),
    step: (n) => { const ran = api.step(n); present(); storage.look(); return ran; },
    toPage: (x, y) => toPage(x, y),
    sound: () => ({
      context: audio.context ? audio.context.state : 'none',
      music: audio.music ? audio.music.path : null,
      effects: audio.effectsStarted,
    }),
  });

  // The canvas's backing store in device pixels, so that one pixel of the game is one pixel of
  // the screen: the browser's own count of the device pixels the canvas covers where it gives
  // one (ResizeObserver's device-pixel-content-box). At a ratio such as 2.625 the page's CSS size
  // times the ratio is no whole number (915 x 412 CSS pixels of a 2400 x 1080 screen), and the
  // rounded product is not the screen's size; that product is only the fallback.
  let devicePixels = null;  // {w, h}: the observer's last count, if the browser gave one
  function measure() {
    if (devicePixels) return devicePixels;
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(window.innerWidth * dpr));
    const h = Math.max(1, Math.round(window.innerHeight * dpr));
    return { w, h };
  }
  // The count is taken when it is within about a CSS pixel of the canvas's CSS size times the
  // ratio: headless chromium, emulating a ratio, counts CSS pixels there.
  function deviceBox(entry) {
    const device = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
    const css = entry.contentBoxSize && entry.contentBoxSize[0];
    if (!device || !css) return null;
    const dpr = window.devicePixelRatio || 1;
    const near = (n, cssSize) => n >= 1 && Math.abs(n - cssSize * dpr) < dpr + 1;
    if (!near(device.inlineSize, css.inlineSize) || !near(device.blockSize, css.blockSize)) return null;
    return { w: device.inlineSize, h: device.blockSize };
  }
  // Resolved once the observer counted the canvas (or cannot: no such box, a hidden tab that
  // lays out nothing), so that the game starts at the size it keeps.
  const measured = new Promise((resolve) => {
    if (typeof ResizeObserver !== 'function') return resolve();
    const observer = new ResizeObserver((entries) => {
      devicePixels = deviceBox(entries[entries.length - 1]);
      resolve();
      resized();
    });
    try {
      observer.observe(canvas, { box: 'device-pixel-content-box' });
    } catch (e) {
      return resolve();
    }
    setTimeout(resolve, 200);
  });

  // The game's picture goes to the canvas straight from the wasm memory: the ImageData is a view
  // of it, made again when the picture moves or the memory grows (which detaches the old view).
  function present() {
    const w = api.width(), h = api.height();
    const ptr = api.pixels();
    if (!ptr) return;
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      image = null;
    }
    const buffer = game.HEAPU8.buffer;
    if (!image || image.data.buffer !== buffer || image.data.byteOffset !== ptr || image.width !== w || image.height !== h)
      image = new ImageData(new Uint8ClampedArray(buffer, ptr, w * h * 4), w, h);
    ctx2d.putImageData(image, 0, 0);
  }

  // A point of the page (CSS pixels) to the canvas's device pixels.
  function toCanvas(clientX, clientY) {
    const r = canvas.getBoundingClientRect();
    return [(clientX - r.left) * (canvas.width / r.width), (clientY - r.top) * (canvas.height / r.height)];
  }
  function toPage(x, y) {
    const p = game.ccall('kavaroo_design_to_canvas', 'number', ['number', 'number', 'number'], [x, y, 0]);
    const q = game.ccall('kavaroo_design_to_canvas', 'number', ['number', 'number', 'number'], [x, y, 1]);
    const r = canvas.getBoundingClientRect();
    return { x: r.left + p * (r.width / canvas.width), y: r.top + q * (r.height / canvas.height) };
  }

  function fail(text) {
    stopped = true;
    say('Kavaroo stopped: ' + text);
  }
  function check(result) {
    if (result < 0) fail(game.UTF8ToString(api.error()));
    return result;
  }

  function frame(now) {
    if (stopped) return;
    const t0 = performance.now();
    if (check(api.tick(now)) === 1) {
      const t1 = performance.now();
      present();
      const t2 = performance.now();
      for (const [times, ms] of [[kavaroo.frameTimes, t2 - t0], [kavaroo.presentTimes, t2 - t1]]) {
        times.push(ms);
        if (times.length > 3600) times.splice(0, times.length - 3600);
      }
      storage.look();
      if (kavaroo.firstFrameMs === null) {
        kavaroo.firstFrameMs = performance.now();
        firstFrameResolve();
      }
    }
    if (api.finished()) {
      running = false;
      storage.look();
      if (!new URLSearchParams(location.search).has('frames')) say('Kavaroo closed. Tap to play again.');
      return;
    }
    requestAnimationFrame(frame);
  }

  // ---- input --------------------------------------------------------------------------------
  // The mouse is touch 0 (its left button); each finger a touch of its own, the smallest id
  // from 1 that no finger down now has, as on the desktop.
  const fingers = new Map();  // pointerId -> touch id
  function fingerId(pointerId) {
    const used = new Set(fingers.values());
    let id = 1;
    while (used.has(id)) id++;
    fingers.set(pointerId, id);
    return id;
  }
  function pointer(kind, e) {
    if (!api || stopped) return;
    let id;
    if (e.pointerType === 'mouse') {
      if (kind === 0 && e.button !== 0) return;
      if (kind !== 0 && !fingers.has(e.pointerId)) return;
      id = 0;
      if (kind === 0) fingers.set(e.pointerId, 0);
    } else if (kind === 0) {
      id = fingerId(e.pointerId);
    } else {
      if (!fingers.has(e.pointerId)) return;
      id = fingers.get(e.pointerId);
    }
    if (kind >= 2) fingers.delete(e.pointerId);
    const [x, y] = toCanvas(e.clientX, e.clientY);
    api.touch(kind, id, x, y);
    e.preventDefault();
  }
  canvas.addEventListener('pointerdown', (e) => {
    userActivated();
    if (e.pointerType === 'mouse') canvas.setPointerCapture(e.pointerId);
    pointer(0, e);
  });
  canvas.addEventListener('pointermove', (e) => pointer(1, e));
  canvas.addEventListener('pointerup', (e) => pointer(2, e));
  canvas.addEventListener('pointercancel', (e) => pointer(3, e));
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    const el = document.documentElement;
    if (!el.requestFullscreen) return;
    el.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      // A phone plays in landscape; browsers allow the lock only in full screen.
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }).catch(() => {});
  }

  const resumingKeys = new Set();  // codes of keys outside the table that resumed the game
  function keyEvent(down, e) {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      if (down && !e.repeat) toggleFullScreen();
      e.preventDefault();
      return;
    }
    let key = kKeys[e.key];
    if (key === undefined && api && !stopped) {
      // Any key resumes a paused game, as on the desktop, one outside the table too (as key 0,
      // whose release then goes with it).
      if (down && api.paused()) resumingKeys.add(e.code);
      if (resumingKeys.has(e.code)) key = 0;
      if (!down) resumingKeys.delete(e.code);
    }
    if (key === undefined || !api || stopped) return;
    e.preventDefault();  // no page scroll on Space, no navigation on Backspace
    if (down && e.repeat) return;
    if (down) userActivated();
    api.key(key, down ? 1 : 0, e.altKey ? 1 : 0);
  }
  window.addEventListener('keydown', (e) => keyEvent(true, e));
  window.addEventListener('keyup', (e) => keyEvent(false, e));

  // A phone's back gesture: the page keeps one history entry of its own above the page, so the
  // gesture comes back here as popstate; it is the back key, and the entry is put back.
  // Browsers let a page add such an entry only after the player touched it.
  let backTrap = false;
  function userActivated() {
    audio.unlock();
    if (!backTrap && history.pushState) {
      backTrap = true;
      history.pushState({ kavarooBack: true }, '');
    }
  }
  window.addEventListener('popstate', () => {
    if (!backTrap || !api || stopped) return;
    api.key(kBackKey, 1, 0);
    api.key(kBackKey, 0, 0);
    if (api.finished()) {
      backTrap = false;
      history.back();  // the game closed: the gesture leaves the page
    } else {
      history.pushState({ kavarooBack: true }, '');
    }
  });

  // ---- lifecycle ------------------------------------------------------------------------------
  // A hidden tab is the app in the background: no frames, no sound; and it may never come back,
  // so what the game stored goes to IndexedDB now.
  function keepStorage() {
    if (!api) return;
    api.flush();
    storage.look();
  }
  document.addEventListener('visibilitychange', () => {
    if (!api) return;
    api.hidden(document.hidden ? 1 : 0);
    if (document.hidden) keepStorage();
  });
  window.addEventListener('pagehide', keepStorage);

  function resized() {
    if (!api) return;
    const { w, h } = measure();
    api.resize(w, h);
    present();
  }
  // The observer sees the canvas change size where it can; the window's resize is for the rest
  // (and for a ratio change, which moves no CSS size).
  window.addEventListener('resize', resized);

  // ---- start ------------------------------------------------------------------------------
  message.addEventListener('click', () => { if (stopped || !running) location.reload(); });

  // ---- watching a run: watch=FILE (a run file of this site) or one dropped on the page -----
  const kDroppedRun = 'kavaroo-dropped-run';
  async function fetchWatchedRun(words) {
    const at = words.indexOf('--watch');
    if (at < 0 || at + 1 >= words.length) return;
    let bytes;
    if (words[at + 1] === 'dropped') {
      const kept = sessionStorage.getItem(kDroppedRun);
      if (!kept) throw new Error('no run was dropped on the page');
      bytes = Uint8Array.from(atob(kept), (c) => c.charCodeAt(0));
    } else {
      const url = new URL(words[at + 1], location.href);
      if (url.origin !== location.origin) throw new Error('watch takes a run file of this site, not ' + url.origin);
      const response = await fetch(url);
      if (!response.ok) throw new Error('cannot fetch the run ' + url.pathname + ' (' + response.status + ')');
      bytes = new Uint8Array(await response.arrayBuffer());
    }
    game.FS.writeFile('/watch.run', bytes);
    words[at + 1] = '/watch.run';
  }
  // A run file dropped on the page is watched: kept for this tab, and the page loaded again.
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (!file || file.size > 1 << 20) return;
    file.arrayBuffer().then((buffer) => {
      let text = '';
      for (const b of new Uint8Array(buffer)) text += String.fromCharCode(b);
      sessionStorage.setItem(kDroppedRun, btoa(text));
      location.search = '?watch=dropped';
    });
  });

  async function start() {
    await loadScript(gameName + '.js');
    game = await createKavaroo({
      locateFile: (file, prefix) => prefix + (file === 'kavaroo.wasm' ? gameName + '.wasm' : file),
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      kavarooAudio: audio,
      kavarooShare: share,
    });
    const c = (name, ret, args) => game.cwrap(name, ret, args);
    api = {
      start: c('kavaroo_start', 'number', ['string', 'number', 'number']),
      mount: c('kavaroo_mount_data', null, []),
      error: c('kavaroo_error', 'number', []),
      tick: c('kavaroo_tick', 'number', ['number']),
      step: c('kavaroo_step', 'number', ['number']),
      resize: c('kavaroo_resize', null, ['number', 'number']),
      touch: c('kavaroo_touch', null, ['number', 'number', 'number', 'number']),
      key: c('kavaroo_key', null, ['number', 'number', 'number']),
      hidden: c('kavaroo_hidden', null, ['number']),
      flush: c('kavaroo_flush', null, []),
      frames: c('kavaroo_frames', 'number', []),
      finished: c('kavaroo_finished', 'number', []),
      paused: c('kavaroo_paused', 'number', []),
      summary: c('kavaroo_summary', 'number', []),
      pixels: c('kavaroo_pixels', 'number', []),
      width: c('kavaroo_width', 'number', []),
      height: c('kavaroo_height', 'number', []),
    };
    audio.fs = game.FS;
    storage.fs = game.FS;
    // The data folder comes back from IndexedDB before the game reads its settings.
    await new Promise((resolve, reject) => {
      game.kavarooMounted = (err) => (err ? reject(new Error('IndexedDB cannot be read: ' + err)) : resolve());
      api.mount();
    });
    storage.seen = storage.signature();
    await measured;
    const { w, h } = measure();
    const words = commandLine(location.search);
    await fetchWatchedRun(words);
    if (check(api.start(words.join('\n'), w, h) ? 0 : -1) < 0) return;
    if (document.hidden) api.hidden(1);
    running = true;
    requestAnimationFrame(frame);
  }

  start().catch((e) => fail(e && e.message ? e.message : String(e)));

  // Offline: the service worker keeps the page and the game's files.
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
