// The page in a real browser: Debian's chromium, headless, driven by playwright-core, against
// the page folder served on loopback by a plain static server (no special headers), beside the
// native program for what both must agree on.
//
//   KAVAROO_PAGE_DIR   the page folder (build-web/page)
//   KAVAROO_NATIVE     the native program (build/desktop/kavaroo)
//   KAVAROO_CHROMIUM   the browser (default /usr/bin/chromium)
//
// Exits 77 (skipped, with the reason) when the page, the program, the browser or
// playwright-core is missing.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const kSkip = 77;
const pageDir = process.env.KAVAROO_PAGE_DIR || '';
const native = process.env.KAVAROO_NATIVE || '';
const chromiumPath = process.env.KAVAROO_CHROMIUM || '/usr/bin/chromium';

function skip(why) {
  console.log(`browser test skipped: ${why}`);
  process.exit(kSkip);
}
if (!pageDir || !fs.existsSync(path.join(pageDir, 'index.html'))) skip(`no page folder at '${pageDir}' (build it with scripts/web-build.sh)`);
if (!fs.existsSync(path.join(pageDir, 'kavaroo.wasm'))) skip(`the page folder '${pageDir}' has no kavaroo.wasm`);
if (!native || !fs.existsSync(native)) skip(`no native program at '${native}'`);
if (!fs.existsSync(chromiumPath)) skip(`no chromium at ${chromiumPath} (Debian package chromium)`);
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch (e) {
  skip(`playwright-core is not installed (npm ci in tests/web): ${e.message}`);
}

// ---- helpers ------------------------------------------------------------------------------

// A picture our PNG writer made: 8-bit RGB or RGBA, not interlaced; returns RGBA pixels.
function readPng(file) {
  const data = fs.readFileSync(file);
  let pos = 8, width = 0, height = 0, colour = 0;
  const idat = [];
  while (pos < data.length) {
    const length = data.readUInt32BE(pos);
    const kind = data.toString('latin1', pos + 4, pos + 8);
    const body = data.subarray(pos + 8, pos + 8 + length);
    if (kind === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.equal(body[8], 8, 'bit depth');
      colour = body[9];
      assert.equal(body[12], 0, 'interlace');
    } else if (kind === 'IDAT') idat.push(body);
    pos += 12 + length;
  }
  const channels = colour === 6 ? 4 : colour === 2 ? 3 : assert.fail(`colour type ${colour}`);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = prev[i], c = i >= channels ? prev[i - channels] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = line[x * channels + k];
      out[(y * width + x) * 4 + 3] = channels === 4 ? line[x * channels + 3] : 255;
    }
    prev = line;
  }
  return { width, height, rgba: out };
}

function runNative(args) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'kavaroo-web-native-'));
  try {
    const out = execFileSync(native, ['--headless', '--summary', '--data-dir', data, ...args], {
      encoding: 'utf8',
      env: { ...process.env, SDL_AUDIODRIVER: 'dummy' },
    });
    return out.trim().split('\n').filter((l) => l.startsWith('{')).pop();
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

let server, base, browser;
// Every context a test opened, closed after it whether it passed or not.
const contexts = [];

async function startServer() {
  // Port 0: the system picks a free one, and the server says which.
  const proc = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', pageDir], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error(`the static server did not start: ${text}`)), 10000);
    proc.stdout.on('data', (d) => {
      text += d;
      const m = /port (\d+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    });
    proc.on('exit', (code) => reject(new Error(`the static server exited (${code}): ${text}`)));
  });
  proc.stderr.resume();
  return { proc, url: `http://127.0.0.1:${port}/` };
}

async function newContext(options) {
  // No service worker unless asked for: each test loads the files it was built with.
  const ctx = await browser.newContext({ serviceWorkers: 'block', ...options });
  contexts.push(ctx);
  return ctx;
}

// A page of its own browser context: its own IndexedDB, as a phone that never saw the game.
// `setup`: a function run in the page before its own scripts.
async function openPage(query, { viewport = { width: 1280, height: 720 }, scale = 1, touch = false, context, setup } = {}) {
  const ctx = context || (await newContext({ viewport, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch }));
  const page = await ctx.newPage();
  if (setup) await page.addInitScript(setup);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + query);
  await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
  return { ctx, page, errors };
}

const summary = async (page) => JSON.parse(await page.evaluate(() => window.kavaroo.summary()));

// Waits, and on a time-out says where the game was.
async function waitUntil(page, what, fn, arg, timeout) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (e) {
    const where = await page.evaluate(() => [window.kavaroo.summary(), document.getElementById('message').textContent]);
    throw new Error(`${what}: ${e.message}; the page: ${where.join(' ')}`);
  }
}
const waitForScene = (page, scene, timeout = 30000) =>
  waitUntil(page, `the ${scene} scene`, (s) => JSON.parse(window.kavaroo.summary()).scene === s, scene, timeout);
const waitForFrames = (page, n) => waitUntil(page, `frame ${n}`, (k) => window.kavaroo.frame() >= k, n, 60000);
const waitForEnd = (page) => waitUntil(page, 'the last frame', () => window.kavaroo.finished(), null, 90000);

// ---- the tests ----------------------------------------------------------------------------

before(async () => {
  ({ proc: server, url: base } = await startServer());
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
});
afterEach(async () => {
  for (const ctx of contexts.splice(0)) await ctx.close().catch(() => {});
});
after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
});

describe('the page', () => {
  test('loads, fills the page at the device pixel ratio and shows the splash screen', async () => {
    const { page, errors } = await openPage('', { viewport: { width: 915, height: 412 }, scale: 2.625, touch: true });
    const shown = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cssW: r.width, cssH: r.height };
    });
    // Headless chromium counts no device pixels of its own under an emulated ratio (the next
    // test has a browser that does): the rounded product.
    assert.deepEqual(shown, { w: Math.round(915 * 2.625), h: Math.round(412 * 2.625), cssW: 915, cssH: 412 });
    assert.equal((await summary(page)).scene, 'Splash');
    assert.notEqual((await page.evaluate(() => window.kavaroo.sound())).context, 'running', 'sound before any touch');
    // Something is drawn: the canvas is not one flat colour.
    const colours = await page.evaluate(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < d.length && seen.size < 50; i += 4 * 997) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      return seen.size;
    });
    assert.ok(colours > 10, `only ${colours} colours on the canvas`);
    assert.deepEqual(errors, []);
  });

  // What the browser counts of the device pixels under the canvas (ResizeObserver's
  // device-pixel-content-box), made up here: a phone's browser gives its screen's size.
  for (const { what, device, want } of [
    { what: 'the screen\'s own 2400 x 1080', device: [2400, 1080], want: [2400, 1080] },
    { what: 'no count', device: null, want: [2402, 1082] },
    { what: 'CSS pixels, as headless chromium under an emulated ratio', device: [915, 412], want: [2402, 1082] },
  ]) {
    test(`the canvas's backing store at 915 x 412 CSS pixels and ratio 2.625 when the browser counts ${what}`, async () => {
      const ctx = await newContext({ viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625, hasTouch: true, isMobile: true });
      await ctx.addInitScript((size) => {
        const Real = window.ResizeObserver;
        window.ResizeObserver = class {
          constructor(callback) {
            this.real = new Real((entries) => callback(entries.map((e) => ({
              target: e.target, contentRect: e.contentRect, contentBoxSize: e.contentBoxSize, borderBoxSize: e.borderBoxSize,
              devicePixelContentBoxSize: size ? [{ inlineSize: size[0], blockSize: size[1] }] : undefined,
            })), this));
          }
          observe(target, options) { this.real.observe(target, options); }
          unobserve(target) { this.real.unobserve(target); }
          disconnect() { this.real.disconnect(); }
        };
      }, device);
      const { page, errors } = await openPage('?seed=7&start=home', { context: ctx });
      await waitForScene(page, 'Homepage');
      assert.deepEqual(await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]), want);
      // The whole design area shows: its corners inside the page, the canvas filling it.
      for (const [x, y] of [[0, 0], [1280, 720]]) {
        const p = await page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [x, y]);
        assert.ok(p.x >= -0.01 && p.x <= 915.01 && p.y >= -0.01 && p.y <= 412.01, `design (${x}, ${y}) at ${JSON.stringify(p)}`);
      }
      assert.deepEqual(errors, []);
    });
  }

  test('a tap on play, the intro tap and a held pedal run; the run ends on the result screen', async () => {
    const { ctx, page, errors } = await openPage('?seed=7', { viewport: { width: 915, height: 412 }, scale: 2, touch: true });
    await waitForScene(page, 'Homepage');
    // The home menu takes touches once its fade-in is over.
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);
    const cdp = await ctx.newCDPSession(page);
    const at = (x, y) => page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [x, y]);
    const finger = async (type, points) => cdp.send('Input.dispatchTouchEvent', {
      type, touchPoints: points.map(([id, p]) => ({ id, x: p.x, y: p.y })),
    });
    const play = await at(640, 300);
    await page.touchscreen.tap(play.x, play.y);
    await waitForScene(page, 'Gameplay');
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);  // its fade-in
    const intro = await at(640, 400);
    await page.touchscreen.tap(intro.x, intro.y);
    const start = await page.evaluate(() => window.kavaroo.frame());
    // The first touch let the sound start; the intro's tap starts the run's music.
    await waitUntil(page, 'the music', () => window.kavaroo.sound().music !== null, null, 5000);
    const sound = await page.evaluate(() => window.kavaroo.sound());
    assert.deepEqual([sound.context, sound.music], ['running', '/assets/sound/Jungle_theme.mp3']);
    await waitForFrames(page, start + 60);
    assert.equal((await summary(page)).miles, 0, 'no distance before the pedal');

    // Finger 1 holds the pedal; finger 2 taps beside it and lets go while the pedal stays held.
    const pedal = await at(1100, 100);
    const other = await at(640, 500);
    await finger('touchStart', [[1, pedal]]);
    await waitForFrames(page, start + 120);
    await finger('touchStart', [[1, pedal], [2, other]]);
    await finger('touchMove', [[1, pedal]]);  // finger 2 lifts, finger 1 stays
    const first = (await summary(page)).miles;
    assert.ok(first > 0, 'the held pedal runs');
    await waitForFrames(page, start + 180);
    const s = await summary(page);
    if (s.scene === 'Gameplay') assert.ok(s.miles > first, `the pedal still held by finger 1: ${first} then ${s.miles}`);

    // Held on, the hero runs into the first obstacle: the run ends on the result screen.
    await waitForScene(page, 'resultscreen', 60000);
    await finger('touchEnd', []);
    assert.deepEqual(errors, []);
  });

  test('a hidden tab runs no frames and its run comes back paused; the back gesture is the back key', async () => {
    const { page } = await openPage('?seed=7&start=runner');
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { value: h, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await waitForFrames(page, 30);
    await setHidden(true);
    const hiddenAt = await page.evaluate(() => window.kavaroo.frame());
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.kavaroo.frame()), hiddenAt, 'frames ran in a hidden tab');
    await setHidden(false);
    // A run comes back paused; a key plays on.
    assert.equal(await page.evaluate(() => window.kavaroo.paused()), true, 'the run came back paused');
    await page.keyboard.press('x');
    await waitForFrames(page, hiddenAt + 30);

    // The first touch lets the page keep a history entry of its own; going back pops it.
    const intro = await page.evaluate(() => window.kavaroo.toPage(640, 400));
    await page.mouse.click(intro.x, intro.y);
    await page.evaluate(() => history.back());
    await waitForScene(page, 'Homepage');
    assert.equal(new URL(page.url()).search, '?seed=7&start=runner', 'the page stayed');
  });

  test('P pauses a run under its notice; the key that resumes does not reach the game', async () => {
    const { page, errors } = await openPage('?seed=7&start=runner');
    const at = (x, y) => page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [x, y]);
    const intro = await at(640, 400);
    await page.mouse.click(intro.x, intro.y);
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);
    // The mean brightness of the canvas: the notice dims the frame.
    const brightness = () => page.evaluate(() => {
      const c = document.getElementById('screen');
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let sum = 0;
      for (let i = 0; i < d.length; i += 4) sum += d[i] + d[i + 1] + d[i + 2];
      return sum / (d.length / 4);
    });
    const lit = await brightness();

    await page.keyboard.press('p');
    assert.equal(await page.evaluate(() => window.kavaroo.paused()), true);
    const pausedAt = await page.evaluate(() => window.kavaroo.frame());
    await page.waitForTimeout(500);
    assert.equal(await page.evaluate(() => window.kavaroo.frame()), pausedAt, 'frames ran while paused');
    assert.equal((await page.evaluate(() => window.kavaroo.sound())).context, 'suspended');
    const dimmed = await brightness();
    assert.ok(dimmed < lit * 0.6, `the notice dims the frame: ${lit} then ${dimmed}`);

    // The pedal's key resumes; held on, it still holds no pedal.
    await page.keyboard.down('ArrowRight');
    assert.equal(await page.evaluate(() => window.kavaroo.paused()), false);
    await waitForFrames(page, pausedAt + 90);
    assert.equal((await summary(page)).miles, 0, 'the resuming key held the pedal');
    await page.keyboard.up('ArrowRight');
    assert.ok((await brightness()) > dimmed, 'the notice is gone');
    assert.equal((await page.evaluate(() => window.kavaroo.sound())).context, 'running');
    // A key outside the table resumes too.
    await page.keyboard.press('p');
    await page.keyboard.press('x');
    assert.equal(await page.evaluate(() => window.kavaroo.paused()), false);
    await page.keyboard.down('ArrowRight');
    await waitUntil(page, 'the pedal held again', () => JSON.parse(window.kavaroo.summary()).miles > 0, null, 10000);
    await page.keyboard.up('ArrowRight');
    assert.deepEqual(errors, []);
  });

  test('the sound switch turned off on the home menu: nothing plays, and so after a reload', async () => {
    const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
    const { page } = await openPage('?seed=7&start=home', { context: ctx });
    await waitForFrames(page, 70);  // the menu's fade-in
    const at = (p, x, y) => p.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [x, y]);
    assert.equal((await summary(page)).sound, 0);
    const sw = await at(page, 320, 140);
    await page.mouse.click(sw.x, sw.y);
    await waitUntil(page, 'the switch off', () => JSON.parse(window.kavaroo.summary()).sound === 1, null, 5000);
    await page.evaluate(() => window.kavaroo.stored());

    await page.reload();
    await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
    await waitForScene(page, 'Homepage');
    assert.equal((await summary(page)).sound, 1, 'the switch after a reload');
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 70);
    // A run played to its end by a held pedal: the intro, berries, the fall; none of it sounds.
    const play = await at(page, 640, 300);
    await page.mouse.click(play.x, play.y);
    await waitForScene(page, 'Gameplay');
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);
    const intro = await at(page, 640, 400);
    await page.mouse.click(intro.x, intro.y);
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);
    const pedal = await at(page, 1100, 100);
    await page.mouse.move(pedal.x, pedal.y);
    await page.mouse.down();
    await waitForScene(page, 'resultscreen', 60000);
    await page.mouse.up();
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 30);
    assert.deepEqual(await page.evaluate(() => window.kavaroo.sound()), { context: 'running', music: null, effects: 0 });
  });

  test('a killed tab and a reload keep the totals stored before', async () => {
    const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
    // A run to its end, the pedal held by the mouse: the result screen stores the best distance.
    const { page } = await openPage('?seed=7&start=runner', { context: ctx });
    const at = (x, y) => page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [x, y]);
    const intro = await at(640, 400);
    await page.mouse.click(intro.x, intro.y);
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);
    const pedal = await at(1100, 100);
    await page.mouse.move(pedal.x, pedal.y);
    await page.mouse.down();
    await waitForScene(page, 'resultscreen', 60000);
    await page.mouse.up();
    const played = await summary(page);
    assert.ok(played.best > 0, `no best distance stored: ${JSON.stringify(played)}`);
    await page.evaluate(() => Promise.race([
      window.kavaroo.stored(),
      new Promise((resolve, reject) => setTimeout(() => reject(new Error('stored() did not resolve in 10 s')), 10000)),
    ]));
    // Killed: its renderer process ends at once, no pagehide, no last chance to write.
    const cdp = await browser.newBrowserCDPSession();
    const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
    // This page is the only one open in this browser: every renderer it has may go.
    const renderers = processInfo.filter((p) => p.type === 'renderer');
    assert.ok(renderers.length > 0, 'no renderer process to end');
    for (const r of renderers) process.kill(r.id, 'SIGKILL');
    await page.close().catch(() => {});

    const totals = async (p) => {
      await p.waitForFunction(() => window.kavaroo && window.kavaroo.finished(), null, { polling: 50 });
      const s = await summary(p);
      return [s.best, s.gifts, s.rabbits];
    };
    const { page: again } = await openPage('?start=runner&frames=2', { context: ctx });
    assert.deepEqual(await totals(again), [played.best, played.gifts, played.rabbits], 'after the killed tab');
    await again.reload();
    assert.deepEqual(await totals(again), [played.best, played.gifts, played.rabbits], 'after a reload');
  });

  test('installable: the manifest\'s icons are there at their sizes, and once loaded the page plays offline', async () => {
    const ctx = await newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'allow' });
    const { page } = await openPage('?seed=7', { context: ctx });
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.orientation, 'landscape');
    assert.equal(manifest.display, 'fullscreen');
    for (const icon of manifest.icons) {
      const png = fs.readFileSync(path.join(pageDir, icon.src));
      assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    assert.ok(manifest.icons.some((i) => i.sizes === '512x512') && manifest.icons.some((i) => i.sizes === '192x192'));

    await page.evaluate(() => navigator.serviceWorker.ready);
    await ctx.setOffline(true);
    await page.goto(base + '?seed=9&start=runner&frames=30');
    await waitForEnd(page);
    assert.equal((await summary(page)).frames, 30);
  });

  test('the scripted address gives the native program\'s summary', async () => {
    const expected = runNative(['--seed', '7', '--start', 'runner', '--autoplay', '--frames', '600']);
    const { page, errors } = await openPage('?seed=7&start=runner&autoplay=1&frames=600');
    await waitForEnd(page);
    assert.equal(await page.evaluate(() => window.kavaroo.summary()), expected);
    assert.deepEqual(errors, []);
  });

  // The page loads the SIMD128 game where the browser validates SIMD128, the plain one where not
  // (WebAssembly.validate made to say no, as a browser without it would): both draw what the
  // native program draws.
  for (const [build, setup] of [
    ['simd', null],
    ['plain', () => { WebAssembly.validate = () => false; }],
  ]) {
    test(`the canvas at a frame is the native screenshot of that frame, pixel for pixel (the ${build} game)`, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavaroo-web-shot-'));
      try {
        const frame = 450;
        const shot = path.join(dir, 'native.png');
        runNative(['--seed', '7', '--start', 'runner', '--autoplay', '--frames', String(frame),
          '--screen', '1280x720', '--screenshot', `${frame}:${shot}`]);
        const want = readPng(shot);
        const { page } = await openPage(`?seed=7&start=runner&autoplay=1&frames=${frame}`, { setup });
        assert.equal(await page.evaluate(() => window.kavaroo.build), build);
        await waitForEnd(page);
        const got = await page.evaluate(() => {
          const c = document.getElementById('screen');
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          let s = '';
          for (let i = 0; i < d.length; i += 32768) s += String.fromCharCode.apply(null, d.subarray(i, i + 32768));
          return { w: c.width, h: c.height, data: btoa(s) };
        });
        assert.deepEqual([got.w, got.h], [want.width, want.height]);
        const pixels = Buffer.from(got.data, 'base64');
        let differ = 0;
        for (let i = 0; i < pixels.length; i += 4)
          if (pixels[i] !== want.rgba[i] || pixels[i + 1] !== want.rgba[i + 1] || pixels[i + 2] !== want.rgba[i + 2]) differ++;
        if (differ) fs.writeFileSync(path.join(os.tmpdir(), 'kavaroo-web-canvas.rgba'), pixels);
        assert.equal(differ, 0, `${differ} pixels differ (the canvas is in ${os.tmpdir()}/kavaroo-web-canvas.rgba)`);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  }
});
