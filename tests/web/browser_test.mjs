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
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { Rig, requireChromium, requirePage, skipper, startStaticServer } from './harness.mjs';

const pageDir = process.env.KAVAROO_PAGE_DIR || '';
const native = process.env.KAVAROO_NATIVE || '';
const chromiumPath = process.env.KAVAROO_CHROMIUM || '/usr/bin/chromium';

const skip = skipper('browser test');
requirePage(pageDir, skip);
if (!native || !fs.existsSync(native)) skip(`no native program at '${native}'`);
const chromium = await requireChromium(chromiumPath, skip);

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

// Headless chromium draws WebGL 2 and 1 on SwiftShader; the flag keeps it so where a chromium
// would otherwise refuse a GPU without hardware.
const rig = new Rig(chromium, chromiumPath, pageDir, ['--enable-unsafe-swiftshader']);
let base, browser;

// No service worker unless asked for: each test loads the files it was built with.
const newContext = (options) => rig.newContext({ serviceWorkers: 'block', ...options });

// A page of its own browser context: its own IndexedDB, as a phone that never saw the game.
// `setup`: a function run in the page before its own scripts.
// `at`: the server (base by default); `started`: false to wait for nothing but the load.
async function openPage(query, { viewport = { width: 1280, height: 720 }, scale = 1, touch = false, context, setup,
  at = base, started = true } = {}) {
  const ctx = context || (await newContext({ viewport, deviceScaleFactor: scale, hasTouch: touch, isMobile: touch }));
  const page = await ctx.newPage();
  if (setup) await page.addInitScript(setup);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(at + query);
  if (started) await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
  return { ctx, page, errors };
}

const summary = async (page) => JSON.parse(await page.evaluate(() => window.kavaroo.summary()));

// The screen as it is now, whichever renderer draws (kavaroo.picture()): {width, height, rgba}.
async function pictureOf(page) {
  const got = await page.evaluate(() => {
    const p = window.kavaroo.picture();
    if (!p) return null;
    let s = '';
    for (let i = 0; i < p.data.length; i += 32768) s += String.fromCharCode.apply(null, p.data.subarray(i, i + 32768));
    return { width: p.width, height: p.height, data: btoa(s) };
  });
  assert.ok(got, 'the page has a picture');
  return { width: got.width, height: got.height, rgba: Buffer.from(got.data, 'base64') };
}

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
  await rig.start();
  ({ base, browser } = rig);
});
afterEach(() => rig.closeContexts());
after(() => rig.close());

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
    const d = (await pictureOf(page)).rgba;
    const seen = new Set();
    for (let i = 0; i < d.length && seen.size < 50; i += 4 * 997) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    const colours = seen.size;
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
    // The Web Share API as a phone has it, sharing files: what the page hands it is kept.
    const setup = () => {
      window.shared = [];
      navigator.canShare = (data) => true;
      navigator.share = (data) => {
        window.shared.push({ text: data.text, files: (data.files || []).map((f) => [f.name, f.size]) });
        return Promise.resolve();
      };
    };
    const { ctx, page, errors } = await openPage('?seed=7', {
      viewport: { width: 915, height: 412 }, scale: 2, touch: true, setup,
    });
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

    // Held on, the hero runs into the first obstacle: the run ends on the result screen, whose
    // share button sends the run just played with the text.
    await waitForScene(page, 'resultscreen', 60000);
    await finger('touchEnd', []);
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);  // its fade-in
    const shareRun = await at(1040, 220);
    await page.touchscreen.tap(shareRun.x, shareRun.y);
    await waitUntil(page, 'the run\'s share', () => window.shared.length > 0, null, 5000);
    const [ran] = await page.evaluate(() => window.shared);
    assert.deepEqual(ran.files.map(([name]) => name), ['kavaroo-run.run']);
    assert.ok(ran.files[0][1] > 20, `a run file: ${ran.files[0][1]} bytes`);

    // The run beat the best: the page keeps it as its best run. Loaded again, the home menu's
    // share button sends that run with the text.
    await page.evaluate(() => window.kavaroo.stored());
    assert.deepEqual(errors, []);
    await page.close();
    const home = await openPage('?start=home', { context: ctx, setup });
    await waitForScene(home.page, 'Homepage');
    await waitForFrames(home.page, (await home.page.evaluate(() => window.kavaroo.frame())) + 60);
    const shareButton = await home.page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [640, 140]);
    await home.page.touchscreen.tap(shareButton.x, shareButton.y);
    await waitUntil(home.page, 'the share', () => window.shared.length > 0, null, 5000);
    const [sent] = await home.page.evaluate(() => window.shared);
    assert.equal(sent.files.length, 1, 'the best run goes with the text');
    assert.equal(sent.files[0][0], 'kavaroo-best.run');
    assert.ok(sent.files[0][1] > 20, `a run file: ${sent.files[0][1]} bytes`);
    assert.deepEqual(home.errors, []);
  });

  test('watch= plays a run file of the site as it was played, taking none of the player\'s touches (a tap pauses, the next plays on)', async () => {
    // Recorded by the native program: the pedal held from the intro into the first hazard.
    const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kavaroo-web-run-'));
    try {
      fs.writeFileSync(path.join(work, 'die.txt'), '1 down 9 640 400\n2 up 9 640 400\n50 down 0 1100 100\n');
      const recorded = path.join(work, 'die.run');
      const live = JSON.parse(runNative(['--start', 'runner', '--seed', '7', '--frames', '600',
        '--input', path.join(work, 'die.txt'), '--record', recorded]));
      const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
      await ctx.route('**/runs/die.run', (route) => route.fulfill({ body: fs.readFileSync(recorded) }));
      const { page, errors } = await openPage('?watch=runs/die.run', { context: ctx });
      // The player's taps on the jump button: not the run's; they pause it and play on.
      await page.mouse.click(1100, 620);
      await waitUntil(page, 'paused by the tap', () => window.kavaroo.paused(), null, 5000);
      await page.mouse.click(1100, 620);
      await waitUntil(page, 'played on', () => !window.kavaroo.paused(), null, 5000);
      await waitForEnd(page);
      const s = await summary(page);
      assert.deepEqual([s.frames, s.scene, s.miles, s.gifts, s.rabbits, s.best],
        [live.frames, live.scene, live.miles, live.gifts, live.rabbits, live.best]);
      assert.deepEqual(errors, []);
      await page.close();
      // The page's own totals are as they were: none, and no best.
      const again = await openPage('?frames=1', { context: ctx });
      await waitForEnd(again.page);
      const own = await summary(again.page);
      assert.deepEqual([own.best, own.gifts], [0, 0]);
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });

  test('the home menu\'s watch plays the best run, a click pauses it, and at its end or the back key the home menu is back; the totals stay', async () => {
    const { ctx, page } = await openPage('?renderer=software&seed=7&start=runner');
    await playARun(page);
    await page.evaluate(() => window.kavaroo.stored());
    await page.close();
    const kept = await storedTotals(ctx);
    assert.ok(kept.best > 0, 'the run set a best');
    const { page: home, errors } = await openPage('?renderer=software&start=home', { context: ctx });
    await waitForScene(home, 'Homepage');
    await waitForFrames(home, (await home.evaluate(() => window.kavaroo.frame())) + 60);
    // Each page says at how many frames it went away (the watch's).
    await home.addInitScript(() => window.addEventListener('pagehide', () => {
      if (window.kavaroo) sessionStorage.setItem('kavaroo-test-frames', String(window.kavaroo.frame()));
    }));
    const framesAway = () => home.evaluate(() => Number(sessionStorage.getItem('kavaroo-test-frames')));
    const watch = await home.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [1120, 140]);
    await home.mouse.click(watch.x, watch.y);
    await home.waitForURL(/[?&]watch=best/, { timeout: 20000 });
    await home.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
    await home.mouse.click(640, 360);
    await waitUntil(home, 'paused by a click', () => window.kavaroo.paused(), null, 5000);
    const pausedAt = await home.evaluate(() => window.kavaroo.frame());
    await home.waitForTimeout(300);
    assert.equal(await home.evaluate(() => window.kavaroo.frame()), pausedAt, 'no frame runs while paused');
    await home.mouse.click(640, 360);
    await waitUntil(home, 'played on', () => !window.kavaroo.paused(), null, 5000);
    await home.waitForURL(/[?&]start=home/, { timeout: 60000 });
    assert.match(home.url(), /renderer=software/, 'the address keeps how the page draws');
    assert.doesNotMatch(home.url(), /watch=/);
    await home.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
    await waitForScene(home, 'Homepage');
    assert.equal((await summary(home)).best, kept.best);
    const wholeRun = await framesAway();
    assert.ok(wholeRun > 100, `the watch played the run to its end: ${wholeRun} frames`);

    // Watched again, the back key ends the watch: the home menu is back before the run's end.
    await waitForFrames(home, (await home.evaluate(() => window.kavaroo.frame())) + 60);
    await home.mouse.click(watch.x, watch.y);
    await home.waitForURL(/[?&]watch=best/, { timeout: 20000 });
    await home.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
    await home.keyboard.press('Escape');
    await home.waitForURL(/[?&]start=home/, { timeout: 20000 });
    await home.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
    await waitForScene(home, 'Homepage');
    assert.ok(await framesAway() < wholeRun, `ended at frame ${await framesAway()} of ${wholeRun}`);
    assert.deepEqual(errors, []);
    await home.close();
    assert.deepEqual(await storedTotals(ctx), kept, 'the watch stored nothing');
  });

  test('a browser that shares no files downloads the run the result screen shares, and says so', async () => {
    const setup = () => {
      delete Navigator.prototype.share;
      delete Navigator.prototype.canShare;
    };
    const { page, errors } = await openPage('?renderer=software&seed=7&start=runner', { setup });
    await playARun(page);
    await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);  // the result's fade-in
    const share = await page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [1040, 220]);
    const [download] = await Promise.all([page.waitForEvent('download'), page.mouse.click(share.x, share.y)]);
    assert.equal(download.suggestedFilename(), 'kavaroo-run.run');
    const bytes = fs.readFileSync(await download.path());
    assert.equal(bytes.subarray(0, 4).toString(), 'KVRN', 'a run file');
    assert.match(await page.evaluate(() => window.kavaroo.notice()), /THE RUN IS DOWNLOADED/);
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
      const d = window.kavaroo.picture().data;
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
    test(`the software renderer's canvas at a frame is the native screenshot of that frame, pixel for pixel (the ${build} game)`, async () => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavaroo-web-shot-'));
      try {
        const frame = 450;
        const shot = path.join(dir, 'native.png');
        runNative(['--seed', '7', '--start', 'runner', '--autoplay', '--frames', String(frame),
          '--screen', '1280x720', '--screenshot', `${frame}:${shot}`]);
        const want = readPng(shot);
        // The software renderer's picture, as the page's canvas shows it.
        const { page } = await openPage(`?seed=7&start=runner&autoplay=1&frames=${frame}&renderer=software`, { setup });
        assert.equal(await page.evaluate(() => window.kavaroo.build), build);
        assert.equal(await page.evaluate(() => window.kavaroo.renderer), 'software');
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

// ---- nothing lost on the page -------------------------------------------------------------

const messageOf = (page) => page.evaluate(() => {
  const m = document.getElementById('message');
  return m.hidden ? '' : m.textContent;
});
async function waitForMessage(page, pattern, timeout = 20000) {
  try {
    await page.waitForFunction((src) => {
      const m = document.getElementById('message');
      return !m.hidden && new RegExp(src).test(m.textContent);
    }, pattern.source, { timeout, polling: 50 });
  } catch (e) {
    throw new Error(`no message like ${pattern}: ${e.message}; the page says '${await messageOf(page)}'`);
  }
}
// stored() within `ms`: 'stored', 'rejected: why' or 'pending'.
const storedWithin = (page, ms) => page.evaluate((wait) => Promise.race([
  window.kavaroo.stored().then(() => 'stored', (e) => 'rejected: ' + e.message),
  new Promise((resolve) => setTimeout(() => resolve('pending'), wait)),
]), ms);
const totalsOf = (s) => ({ best: s.best, gifts: s.gifts, rabbits: s.rabbits });

// A run of ?start=runner to its end: the intro's tap, then the pedal held by the mouse until the
// hero runs into something.
async function playARun(page) {
  const at = (x, y) => page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [x, y]);
  await waitForScene(page, 'Gameplay');
  await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);
  const intro = await at(640, 400);
  await page.mouse.click(intro.x, intro.y);
  await waitForFrames(page, (await page.evaluate(() => window.kavaroo.frame())) + 60);
  const pedal = await at(1100, 100);
  await page.mouse.move(pedal.x, pedal.y);
  await page.mouse.down();
  await waitForScene(page, 'resultscreen', 60000);
  await page.mouse.up();
  return summary(page);
}
// The stored totals as a fresh load of the page reads them.
async function storedTotals(ctx) {
  const { page } = await openPage('?start=runner&frames=2', { context: ctx });
  await waitForEnd(page);
  const s = totalsOf(await summary(page));
  await page.close();
  return s;
}

// These are about what the page keeps, not how it draws: the software renderer draws them, so
// that a run of many pages does not lean on the browser's emulated graphics chip.
describe('nothing lost on the page', () => {
  for (const { query, said } of [
    { query: '?renderer=software&seed=7%0A--start%0Ahome', said: /the address's seed holds a line break/ },
    { query: '?renderer=software&seed=7&data-dir=/tmp', said: /takes seed, start, frames, autoplay, screen, log, no-ads, watch .*not 'data-dir'/ },
    { query: '?renderer=software&assets=x', said: /not 'assets'/ },
    { query: '?renderer=software&inject-events=x', said: /not 'inject-events'/ },
    { query: '?renderer=software&autoplay=yes', said: /autoplay is on with 1 or true, off with 0 or false, not 'yes'/ },
    // The leaderboard server's address is a server's origin alone.
    { query: '?renderer=software&server=ftp%3A%2F%2F127.0.0.1%3A21', said: /server is an http: or https: address/ },
    { query: '?renderer=software&server=127.0.0.1%3A8640', said: /server is (an http: or https:|no) address/ },
    { query: '?renderer=software&server=http%3A%2F%2Fme%3Apw%40127.0.0.1%3A8640', said: /server holds a user name or password/ },
    { query: '?renderer=software&server=http%3A%2F%2F127.0.0.1%3A8640%2Fapi', said: /with no path or query/ },
    { query: '?renderer=software&server=http%3A%2F%2F127.0.0.1%3A8640%2F%3Fx%3D1', said: /with no path or query/ },
  ]) {
    test(`the address ${query} is refused, in words, and nothing runs`, async () => {
      const { page } = await openPage(query, { started: false });
      await waitForMessage(page, said);
      assert.match(await messageOf(page), /^Kavaroo stopped: /);
      assert.equal(await page.evaluate(() => window.kavaroo.frame()), 0);
    });
  }

  test('?frames=0 is ready at once, with no frame run', async () => {
    const { page } = await openPage('?renderer=software&seed=7&start=runner&frames=0', { started: false });
    await page.evaluate(() => Promise.race([window.kavaroo.ready,
      new Promise((resolve, reject) => setTimeout(() => reject(new Error('not ready in 10 s')), 10000))]));
    assert.deepEqual(await page.evaluate(() => [window.kavaroo.finished(), window.kavaroo.frame()]), [true, 0]);
  });

  for (const { what, file, answer, said } of [
    { what: 'a missing asset pack', file: 'kavaroo.data', answer: () => ({ status: 404, body: 'gone' }),
      said: /kavaroo\.data is missing on the server \(HTTP 404\)/ },
    { what: 'a half-uploaded wasm', file: 'kavaroo-simd.wasm',
      answer: (bytes) => ({ body: bytes.subarray(0, bytes.length >> 1) }), said: /kavaroo-simd\.wasm is damaged \(\d+ bytes, not \d+\)/ },
    { what: 'a damaged asset pack', file: 'kavaroo.data',
      answer: (bytes) => { const b = Buffer.from(bytes); b[b.length >> 1] ^= 0xff; return { body: b }; },
      said: /kavaroo\.data is damaged \(its contents are not this release's\)/ },
  ]) {
    test(`${what} is said on the page`, async () => {
      const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
      const bytes = fs.readFileSync(path.join(pageDir, file));
      await ctx.route(`**/${file}`, (route) => route.fulfill({ contentType: 'application/octet-stream', ...answer(bytes) }));
      const { page } = await openPage('?renderer=software&seed=7', { context: ctx, started: false });
      await waitForMessage(page, said);
      assert.match(await messageOf(page), /^Kavaroo stopped: .*tap to try again/);
    });
  }

  test('without IndexedDB the game plays, says so and keeps nothing', async () => {
    const { page, errors } = await openPage('?renderer=software&seed=7&start=runner', {
      setup: () => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }),
    });
    assert.match(await messageOf(page), /keeps no data for Kavaroo here: the game plays, but keeps nothing/);
    await waitForFrames(page, 30);
    assert.equal((await summary(page)).saved, false);
    assert.match(await storedWithin(page, 1000), /^rejected: progress not saved: BROWSER KEEPS NO DATA/);
    assert.deepEqual(errors, []);
  });

  test('a storage quota cut to 1 byte: not saved, said and retried; with the quota back, every berry is kept', async () => {
    const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
    const { page } = await openPage('?renderer=software&seed=3&start=runner', { context: ctx });
    const cdp = await ctx.newCDPSession(page);
    const origin = new URL(base).origin;
    await cdp.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
    const played = await playARun(page);
    assert.ok(played.gifts > 0 && played.best > 0, `a run with berries: ${JSON.stringify(played)}`);
    assert.equal(played.saved, false, 'the summary while the quota lasts');
    assert.match(await storedWithin(page, 10000), /^rejected: progress not saved: STORAGE FULL \(QuotaExceededError/);

    await cdp.send('Storage.overrideQuotaForOrigin', { origin });
    await waitUntil(page, 'a copy that goes through', () => JSON.parse(window.kavaroo.summary()).saved, null, 20000);
    assert.equal(await storedWithin(page, 10000), 'stored');
    await page.close();
    assert.deepEqual(await storedTotals(ctx), totalsOf(played));
  });

  test('the site\'s storage cleared after a run: the page writes its totals again at once', async () => {
    const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
    const { page } = await openPage('?renderer=software&seed=3&start=runner', { context: ctx });
    const played = await playARun(page);
    assert.equal(await storedWithin(page, 10000), 'stored');
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Storage.clearDataForOrigin', { origin: new URL(base).origin, storageTypes: 'indexeddb' });
    // Looked at twice a second, each look's connection closed (one left open would hold up the
    // page's), and only once the page made the database again (an open of our own would make
    // it, empty).
    // A look that the browser does not answer within two seconds counts as not yet: clearing
    // an origin's storage under a live page can hold its IndexedDB calls up for a while.
    const rewritten = () => Promise.race([lookInPage().catch(() => false), new Promise((resolve) => setTimeout(() => resolve(false), 2000))]);
    const lookInPage = () => page.evaluate(async () => {
      if (!(await indexedDB.databases()).some((d) => d.name === 'kavaroo')) return false;
      return new Promise((resolve) => {
        // A look waits behind the page's own open while the page makes the database again: it
        // gives up after a second and looks again, so that only the page's writing is timed.
        setTimeout(() => resolve(false), 1000);
        const open = indexedDB.open('kavaroo');
        open.onerror = () => resolve(false);
        open.onblocked = () => resolve(false);
        open.onsuccess = () => {
          const db = open.result;
          if (!db.objectStoreNames.contains('folder')) {
            db.close();
            resolve(false);
            return;
          }
          const get = db.transaction('folder').objectStore('folder').get('data');
          get.onsuccess = () => {
            db.close();
            resolve(!!get.result);
          };
        };
      });
    });
    for (let i = 0; !(await rewritten()); i++) {
      assert.ok(i < 40, 'the totals were not written again in 20 s');
      await page.waitForTimeout(500);
    }
    await page.close();
    assert.deepEqual(await storedTotals(ctx), totalsOf(played));
  });

  test('a file in a folder of the data folder comes back into its folder, and stays', async () => {
    const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
    const { page } = await openPage('?renderer=software&seed=3&start=runner', { context: ctx });
    const first = await playARun(page);
    assert.equal(await storedWithin(page, 10000), 'stored');
    await page.close();
    // The stored folder, with a file in a folder of its own, as the game keeps a run waiting to
    // be sent; read or changed from another page of the site.
    const record = (change) => ctx.newPage().then(async (other) => {
      await other.goto(base + 'manifest.webmanifest');
      const files = await other.evaluate((put) => new Promise((resolve, reject) => {
        const open = indexedDB.open('kavaroo');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const db = open.result;
          const store = db.transaction('folder', 'readwrite').objectStore('folder');
          const get = store.get('data');
          get.onsuccess = () => {
            const r = get.result;
            for (const [name, bytes] of Object.entries(put)) r.files[name] = new Uint8Array(bytes);
            const done = () => { db.close(); resolve(Object.fromEntries(Object.entries(r.files).map(([n, b]) => [n, Array.from(b)]))); };
            if (Object.keys(put).length) store.put(r, 'data').onsuccess = done;
            else done();
          };
        };
      }), change);
      await other.close();
      return files;
    });
    await record({ 'waiting/1.run': [75, 86, 82, 0, 7] });
    const { page: again } = await openPage('?renderer=software&seed=3&start=runner', { context: ctx });
    assert.equal(await messageOf(again), '');
    assert.deepEqual(totalsOf(await summary(again)), totalsOf(first), 'the totals came back with it');
    await playARun(again);
    assert.equal(await storedWithin(again, 10000), 'stored');
    await again.close();
    const kept = await record({});
    assert.deepEqual(kept['waiting/1.run'], [75, 86, 82, 0, 7]);
    assert.ok('settings.txt' in kept, JSON.stringify(Object.keys(kept)));
  });

  test('totals an earlier page kept (the file system\'s own IndexedDB copy) are read once, and kept', async () => {
    const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
    const { page } = await openPage('?renderer=software&seed=3&start=runner', { context: ctx });
    const played = await playARun(page);
    assert.equal(await storedWithin(page, 10000), 'stored');
    const files = await page.evaluate(() => new Promise((resolve, reject) => {
      const open = indexedDB.open('kavaroo');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const get = open.result.transaction('folder').objectStore('folder').get('data');
        get.onsuccess = () => resolve(Object.entries(get.result.files).map(([name, bytes]) => [name, Array.from(bytes)]));
      };
    }));
    assert.ok(files.some(([name]) => name === 'settings.txt'), JSON.stringify(files.map(([name]) => name)));
    await page.close();
    // The earlier page's layout: one record a path under /data, in the database '/data'.
    const other = await ctx.newPage();
    await other.goto(base + 'manifest.webmanifest');
    await other.evaluate((kept) => new Promise((resolve, reject) => {
      const gone = indexedDB.deleteDatabase('kavaroo');
      gone.onerror = () => reject(gone.error);
      gone.onsuccess = () => {
        const open = indexedDB.open('/data', 21);
        open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA');
        open.onerror = () => reject(open.error);
        open.onsuccess = () => {
          const tx = open.result.transaction('FILE_DATA', 'readwrite');
          const store = tx.objectStore('FILE_DATA');
          store.put({ timestamp: new Date(), mode: 16877 }, '/data');
          for (const [name, bytes] of kept) store.put({ timestamp: new Date(), mode: 33188, contents: new Uint8Array(bytes) }, '/data/' + name);
          tx.oncomplete = () => { open.result.close(); resolve(); };
          tx.onerror = () => reject(tx.error);
        };
      };
    }), files);
    await other.close();
    assert.deepEqual(await storedTotals(ctx), totalsOf(played));
  });

  test('two tabs: the second offers to play there, the first writes and stops, and the totals only grow', async () => {
    const ctx = await newContext({ viewport: { width: 1280, height: 720 } });
    const { page: a } = await openPage('?renderer=software&seed=3&start=runner', { context: ctx });
    const first = await playARun(a);
    assert.ok(first.gifts > 0, `tab A's run: ${JSON.stringify(first)}`);

    const { page: b } = await openPage('?renderer=software&seed=2&start=runner', { context: ctx, started: false });
    await waitForMessage(b, /Kavaroo is open in another tab\. Tap here to play here/);
    assert.equal(await b.evaluate(() => window.kavaroo.frame()), 0, 'the second tab runs nothing meanwhile');
    await b.click('#message');
    await waitForMessage(a, /Kavaroo is playing in another tab/);
    await b.waitForFunction(() => window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
    assert.deepEqual(totalsOf(await summary(b)), totalsOf(first), 'tab B starts from what tab A earned');
    const second = await playARun(b);
    assert.equal(await storedWithin(b, 10000), 'stored');
    assert.ok(second.gifts >= first.gifts && second.best >= first.best, `${JSON.stringify(first)} then ${JSON.stringify(second)}`);
    await a.close();
    await b.close();
    assert.deepEqual(await storedTotals(ctx), totalsOf(second));
  });

  test('releases: an installed page takes each new release whole, on the home menu; a broken upload never replaces it', async () => {
    const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavaroo-web-release-'));
    const own = await startStaticServer(dir);
    try {
      fs.cpSync(pageDir, dir, { recursive: true });
      const file = (name) => path.join(dir, name);
      // A release of the folder as it is now, its files about ten days old (the HTTP cache's
      // heuristics keep such files for a day), each deploy's a minute younger than the last's
      // (so that the server's If-Modified-Since still sees it new); `mark` shows in the page and
      // in the game's script.
      let deploys = 0;
      const tenDaysAgo = Date.now() - 10 * 86400 * 1000;
      const age = (minutes) => {
        const when = new Date(tenDaysAgo + minutes * 60000);
        for (const f of fs.readdirSync(dir, { recursive: true })) fs.utimesSync(file(f), when, when);
      };
      age(0);
      const deploy = (mark) => {
        const index = fs.readFileSync(file('index.html'), 'utf8').replace(/<meta name="release-mark"[^>]*>\n?/, '');
        fs.writeFileSync(file('index.html'), index.replace('<title>', `<meta name="release-mark" content="${mark}">\n<title>`));
        for (const name of ['kavaroo.js', 'kavaroo-simd.js']) fs.appendFileSync(file(name), `\n// ${mark}\n`);
        fs.appendFileSync(file('kavaroo.data'), Buffer.from(mark));
        const release = execFileSync('python3', [path.join(root, 'web/make_page.py'), '--relist', path.join(root, 'web/page/sw.js'), dir],
          { encoding: 'utf8' }).trim();
        age(++deploys);
        return release;
      };
      const ctx = await newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'allow' });
      const { page } = await openPage('?renderer=software&start=home', { context: ctx, at: own.url });
      // Loads until the page runs `release` whole: served by its worker, its mark, a first
      // frame and no failure said.
      const arrives = async (release, mark, what) => {
        const until = Date.now() + 60000;
        let seen = '';
        for (let tries = 1; ; tries++) {
          try {
            await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
            const now = await page.evaluate(async () => [await window.kavaroo.release(),
              document.querySelector('meta[name=release-mark]')?.content || '', window.kavaroo.message()]);
            seen = JSON.stringify(now);
            assert.doesNotMatch(now[2], /stopped|damaged/, `${what}: the page broke`);
            if (now[0] === release && now[1] === mark) return;
          } catch (e) {
            if (e instanceof assert.AssertionError) throw e;
            seen = e.message;  // the page loading again under us
          }
          if (Date.now() > until) throw new Error(`${what}: release ${release} (${mark}) did not arrive; the page: ${seen}`);
          await page.waitForTimeout(500);
          if (tries % 4 === 0) await page.reload().catch(() => {});  // as a player would, now and then
        }
      };
      const first = deploy('r1');
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.reload();
      await arrives(first, 'r1', 'the first release');

      const second = deploy('r2');
      await page.reload();
      await arrives(second, 'r2', 'new files over old ones');
      assert.deepEqual(await page.evaluate(async () => (await caches.keys()).filter((k) => k.startsWith('kavaroo-'))),
        [`kavaroo-${second}`], 'the old release deleted');

      // A truncated asset pack: the release stays the one in use through reloads.
      const whole = fs.readFileSync(file('kavaroo.data'));
      deploy('r3');
      fs.writeFileSync(file('kavaroo.data'), whole.subarray(0, whole.length - 1000));
      for (let i = 0; i < 3; i++) {
        await page.reload();
        await arrives(second, 'r2', 'a truncated file');
      }
      // A deploy whose worker is up while the wasm is half uploaded, then the rest of it.
      fs.writeFileSync(file('kavaroo.data'), whole);
      const wasm = fs.readFileSync(file('kavaroo-simd.wasm'));
      const fourth = deploy('r4');
      fs.writeFileSync(file('kavaroo-simd.wasm'), wasm.subarray(0, wasm.length >> 1));
      await page.reload();
      await arrives(second, 'r2', 'a half-uploaded wasm');
      fs.writeFileSync(file('kavaroo-simd.wasm'), wasm);
      await page.reload();
      await arrives(fourth, 'r4', 'the upload complete');
      // A new tab (the old one closed: one tab plays), offline now, plays the release in use.
      await page.close();
      const fresh = await ctx.newPage();
      await ctx.setOffline(true);
      await fresh.goto(own.url + '?renderer=software&seed=9&start=runner&frames=30');
      await waitForEnd(fresh);
      assert.equal((await summary(fresh)).frames, 30);
      assert.equal(await fresh.evaluate(() => document.querySelector('meta[name=release-mark]').content), 'r4');
    } finally {
      own.proc.kill();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});

// WebGL against the software renderer, which stays the reference. A GPU rounds tints and blends
// its own way, and where a pixel's centre falls on the line between two texels (or on a quad's
// edge) it may take the other side: an edge then moves by a pixel. Measured on the game's own
// frames (runner and home menu, at 1280x720 x 1, 915x412 x 2.625 and 844x390 x 3, WebGL 2 and
// 1 on SwiftShader): 0.08 to 0.61 % of the pixels had a channel off by more than 8, and at most
// 0.0044 % were off by more than 8 from every software pixel around them. So a frame agrees
// when at most 1 % of its pixels are off by more than 8 and at most 0.05 % are so from all
// nine software pixels of their neighbourhood: a missing sprite, a wrong blend or tint, a frame
// moved by a pixel or drawn upside down is far over.
const kOffBy = 8, kMostOff = 0.01, kMostOffFromAllAround = 0.0005;

function frameDifference(got, want) {
  assert.deepEqual([got.width, got.height], [want.width, want.height]);
  const { width: w, height: h } = got;
  const off = (i, j) => Math.max(Math.abs(got.rgba[i] - want.rgba[j]), Math.abs(got.rgba[i + 1] - want.rgba[j + 1]),
    Math.abs(got.rgba[i + 2] - want.rgba[j + 2]));
  let offPixels = 0, offFromAll = 0;
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = (y * w + x) * 4;
      if (off(i, i) <= kOffBy) continue;
      offPixels++;
      let near = false;
      for (let dy = -1; dy <= 1 && !near; dy++)
        for (let dx = -1; dx <= 1 && !near; dx++) {
          const X = x + dx, Y = y + dy;
          if (X >= 0 && Y >= 0 && X < w && Y < h && off(i, (Y * w + X) * 4) <= kOffBy) near = true;
        }
      if (!near) offFromAll++;
    }
  }
  return { off: offPixels / (w * h), offFromAll: offFromAll / (w * h) };
}

function assertAgrees(got, want, what) {
  const d = frameDifference(got, want);
  const pct = (x) => (100 * x).toFixed(4) + ' %';
  assert.ok(d.off <= kMostOff && d.offFromAll <= kMostOffFromAllAround,
    `${what}: ${pct(d.off)} of the pixels off by more than ${kOffBy}, ${pct(d.offFromAll)} so from all around`);
}

const kPhones = [
  { name: '915x412 x 2.625', viewport: { width: 915, height: 412 }, scale: 2.625 },
  { name: '844x390 x 3', viewport: { width: 844, height: 390 }, scale: 3 },
];

async function pictureAtEnd(query, screen) {
  const { page, errors } = await openPage(query, { viewport: screen.viewport, scale: screen.scale });
  await waitForEnd(page);
  const renderer = await page.evaluate(() => window.kavaroo.renderer);
  const picture = await pictureOf(page);
  assert.deepEqual(errors, []);
  return { renderer, picture };
}

describe('WebGL', () => {
  test('draws by default with WebGL 2, with WebGL 1 or the software renderer when asked, and falls back where WebGL is missing', async () => {
    const noWebgl = () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl' || kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    };
    const noWebgl2 = () => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
      };
    };
    const cases = [
      { query: '', want: 'webgl2' },
      { query: '&renderer=webgl1', want: 'webgl1' },
      { query: '&renderer=software', want: 'software' },
      { query: '', setup: noWebgl2, want: 'webgl1' },
      { query: '', setup: noWebgl, want: 'software' },
      { query: '&renderer=webgl2', setup: noWebgl2, want: 'software' },
    ];
    for (const c of cases) {
      const { page, errors } = await openPage(`?seed=7&start=runner&autoplay=1${c.query}`, { setup: c.setup });
      const what = `${c.query || 'no renderer'}${c.setup ? ' (' + c.setup.name + ')' : ''}`;
      assert.equal(await page.evaluate(() => window.kavaroo.renderer), c.want, what);
      await waitForFrames(page, 30);
      assert.ok(await page.evaluate(() => window.kavaroo.drawn()) > 0, `${what}: frames drawn`);
      assert.deepEqual(errors, [], what);
    }
    const { page } = await newContext().then((ctx) => ctx.newPage()).then(async (p) => {
      await p.goto(base + '?renderer=metal');
      return { page: p };
    });
    await waitUntil(page, 'the message', () => !document.getElementById('message').hidden, null, 20000);
    assert.match(await page.evaluate(() => document.getElementById('message').textContent), /renderer takes webgl/);
  });

  for (const screen of kPhones) {
    test(`WebGL 2 and 1 draw the software renderer's frame of the same seed and frame at ${screen.name}`, async () => {
      for (const [start, frame] of [['runner', 450], ['home', 100]]) {
        const query = `?seed=7&start=${start}&autoplay=1&frames=${frame}`;
        const want = await pictureAtEnd(query + '&renderer=software', screen);
        assert.equal(want.renderer, 'software');
        assert.deepEqual([want.picture.width, want.picture.height],
          [Math.round(screen.viewport.width * screen.scale), Math.round(screen.viewport.height * screen.scale)]);
        for (const renderer of ['webgl2', 'webgl1']) {
          const got = await pictureAtEnd(`${query}&renderer=${renderer}`, screen);
          assert.equal(got.renderer, renderer);
          assertAgrees(got.picture, want.picture, `${start} frame ${frame}, ${renderer}`);
        }
      }
    });
  }

  test('a lost context stands the run still; restored, every picture goes up again and the run goes on where it was', async () => {
    const frames = 400;
    const screen = kPhones[0];
    const { page, errors } = await openPage(`?seed=7&start=runner&autoplay=1&frames=${frames}`,
      { viewport: screen.viewport, scale: screen.scale });
    await waitForFrames(page, 120);
    const lose = (how) => page.evaluate((h) => {
      const c = document.getElementById('screen');
      const gl = c.getContext(window.kavaroo.renderer === 'webgl1' ? 'webgl' : 'webgl2');
      const ext = window.kavarooLoseContext || (window.kavarooLoseContext = gl.getExtension('WEBGL_lose_context'));
      ext[h]();
    }, how);
    await lose('loseContext');
    await waitUntil(page, 'the lost context', () => window.kavaroo.lost(), null, 5000);
    const stoodAt = await page.evaluate(() => window.kavaroo.frame());
    assert.ok(stoodAt < frames, `the run was still going (${stoodAt})`);
    await page.waitForTimeout(600);
    assert.equal(await page.evaluate(() => window.kavaroo.frame()), stoodAt, 'frames ran without a context');
    assert.equal(await page.evaluate(() => window.kavaroo.picture()), null, 'nothing to read without a context');

    await lose('restoreContext');
    await waitUntil(page, 'the restored context', () => !window.kavaroo.lost(), null, 5000);
    await waitForEnd(page);
    assert.equal((await summary(page)).frames, frames);
    const got = await pictureOf(page);
    const want = await pictureAtEnd(`?seed=7&start=runner&autoplay=1&frames=${frames}&renderer=software`, screen);
    assertAgrees(got, want.picture, `frame ${frames} after a lost context`);
    assert.deepEqual(errors, []);
  });

  test('a still home menu draws nothing while its frames run', async () => {
    const { page, errors } = await openPage('?seed=7&start=home', { viewport: kPhones[0].viewport, scale: kPhones[0].scale });
    assert.equal(await page.evaluate(() => window.kavaroo.renderer), 'webgl2');
    await waitForFrames(page, 120);  // the menu's entrance is over
    const [drawn, ran] = await page.evaluate(() => [window.kavaroo.drawn(), window.kavaroo.frame()]);
    await waitForFrames(page, ran + 120);
    const [drawnAfter, ranAfter] = await page.evaluate(() => [window.kavaroo.drawn(), window.kavaroo.frame()]);
    assert.ok(ranAfter - ran >= 120);
    assert.ok(drawnAfter - drawn <= 2, `${drawnAfter - drawn} frames drawn in ${ranAfter - ran}`);
    assert.deepEqual(errors, []);
  });
});
