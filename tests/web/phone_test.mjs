// The page as a phone app, in headless chromium with an emulated phone (touch, a device pixel
// ratio, landscape or upright): what the page does around the game. The browser's calls that a
// headless chromium cannot really make (vibrate, the wake lock, persistent storage, the share
// sheet, the clipboard) are recorded by stand-ins that each test puts into the page.
//
//   KAVAROO_PAGE_DIR   the page folder (build-web/page)
//   KAVAROO_CHROMIUM   the browser (default /usr/bin/chromium)
//
// Exits 77 (skipped, with the reason) when the page, the browser or playwright-core is missing.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { Rig, requireChromium, requirePage, skipper } from './harness.mjs';

const pageDir = process.env.KAVAROO_PAGE_DIR || '';
const chromiumPath = process.env.KAVAROO_CHROMIUM || '/usr/bin/chromium';

const skip = skipper('phone test');
requirePage(pageDir, skip);
const chromium = await requireChromium(chromiumPath, skip);

const kLandscape = { viewport: { width: 915, height: 412 }, deviceScaleFactor: 2.625 };
const kUpright = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625 };

const rig = new Rig(chromium, chromiumPath, pageDir);
let base;

// The browser calls the stand-ins record, in order, as [name, argument] in window.calls.
function recordPhoneCalls() {
  window.calls = [];
  const note = (name, arg) => window.calls.push([name, arg === undefined ? null : JSON.parse(JSON.stringify(arg))]);
  navigator.vibrate = (pattern) => { note('vibrate', pattern); return true; };
  Object.defineProperty(navigator, 'wakeLock', {
    configurable: true,
    value: {
      request: async (type) => {
        note('wake', type);
        const sentinel = new EventTarget();
        sentinel.release = async () => { note('wake-release'); sentinel.dispatchEvent(new Event('release')); };
        return sentinel;
      },
    },
  });
  navigator.storage.persist = async () => { note('persist'); return true; };
  // The audio contexts the page makes, for a test to interrupt.
  const Context = window.AudioContext;
  window.contexts = [];
  window.AudioContext = function (...args) {
    const c = new Context(...args);
    window.contexts.push(c);
    return c;
  };
}

// A phone's page in a context of its own: its own IndexedDB, a touch screen.
// `drawn`: wait for the first frame on the canvas (a page held upright starts away and draws none).
async function openPage(query, { shape = kLandscape, setup, context, drawn = true } = {}) {
  const ctx = context || (await rig.newContext({ serviceWorkers: 'block', ...shape, hasTouch: true, isMobile: true }));
  const page = await ctx.newPage();
  await page.addInitScript(recordPhoneCalls);
  if (setup) await page.addInitScript(setup);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(base + query);
  if (drawn) await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
  else await page.waitForFunction(() => window.kavaroo && window.kavaroo.summary() !== '', null, { timeout: 20000 });
  return { ctx, page, errors };
}

const summary = async (page) => JSON.parse(await page.evaluate(() => window.kavaroo.summary()));
const frame = (page) => page.evaluate(() => window.kavaroo.frame());
const calls = (page) => page.evaluate(() => window.calls);

async function waitUntil(page, what, fn, arg, timeout = 30000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 50 });
  } catch (e) {
    const where = await page.evaluate(() => [window.kavaroo.summary(), JSON.stringify(window.calls)]);
    throw new Error(`${what}: ${e.message}; the page: ${where.join(' ')}`);
  }
}
const waitForScene = (page, scene, timeout = 30000) =>
  waitUntil(page, `the ${scene} scene`, (s) => JSON.parse(window.kavaroo.summary()).scene === s, scene, timeout);
const waitForFrames = async (page, n) =>
  waitUntil(page, `${n} more frames`, (k) => window.kavaroo.frame() >= k, (await frame(page)) + n, 60000);
const tapAt = async (page, x, y) => {
  const p = await page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [x, y]);
  await page.touchscreen.tap(p.x, p.y);
};
const visible = (page, id) => page.evaluate((i) => {
  const el = document.getElementById(i);
  const r = el.getBoundingClientRect();
  return !el.hidden && r.width >= window.innerWidth && r.height >= window.innerHeight;
}, id);

before(async () => {
  await rig.start();
  ({ base } = rig);
});
afterEach(() => rig.closeContexts());
after(() => rig.close());

describe('the page on a phone', () => {
  test('a run on a notched phone: the canvas inside the safe area, the screen kept awake while it plays, a buzz at the stomp and the end, the totals kept once there are some', async () => {
    const { page, errors } = await openPage('?seed=7&start=runner');
    // A notch on the left and a home bar below, as the browser's safe-area insets say.
    await page.evaluate(() => {
      const s = document.documentElement.style;
      s.setProperty('--safe-left', '40px');
      s.setProperty('--safe-right', '12px');
      s.setProperty('--safe-bottom', '20px');
    });
    await waitUntil(page, 'the canvas inside the safe area', () => {
      const c = document.getElementById('screen');
      return c.width === Math.round((915 - 52) * 2.625) && c.height === Math.round((412 - 20) * 2.625);
    });
    const pedal = await page.evaluate(() => window.kavaroo.toPage(1100, 100));
    const rect = await page.evaluate(() => document.getElementById('screen').getBoundingClientRect().toJSON());
    assert.deepEqual([rect.left, rect.top, rect.right, rect.bottom], [40, 0, 915 - 12, 412 - 20]);
    assert.ok(pedal.x < 915 - 12 && pedal.y < 412 - 20, `the pedal at ${pedal.x}, ${pedal.y} is outside the safe area`);

    // The runner's screen, not paused: the screen is kept awake. No totals yet: nothing asked.
    await waitUntil(page, 'the wake lock', () => window.calls.some(([n]) => n === 'wake'));
    assert.deepEqual(await calls(page), [['wake', 'screen']]);
    // Paused, the screen may sleep; resumed, it is kept awake again.
    await page.keyboard.press('p');
    await waitUntil(page, 'the lock let go', () => window.calls.at(-1)[0] === 'wake-release');
    await page.keyboard.press('x');
    await waitUntil(page, 'the lock again', () => window.calls.filter(([n]) => n === 'wake').length === 2);

    // A run played frame by frame with fingers inside the safe area: the intro's tap, the pedal
    // held, a jump onto the first rabbit (a stomp), then held on into the next hazard.
    await page.evaluate(() => { window.calls = []; });
    const jump = await page.evaluate(() => window.kavaroo.toPage(100, 68));
    const intro = await page.evaluate(() => window.kavaroo.toPage(640, 400));
    await page.evaluate(([intro, pedal, jump]) => {
      const canvas = document.getElementById('screen');
      const finger = (type, id, p) => canvas.dispatchEvent(new PointerEvent(type, {
        pointerId: id, pointerType: 'touch', clientX: p.x, clientY: p.y, bubbles: true, isPrimary: id === 1,
      }));
      const steps = (n) => window.kavaroo.step(n);
      finger('pointerdown', 1, intro);
      steps(1);
      finger('pointerup', 1, intro);
      steps(66);
      finger('pointerdown', 2, pedal);
      steps(216);
      finger('pointerdown', 3, jump);
      steps(3);
      finger('pointerup', 3, jump);
      steps(400);
    }, [intro, pedal, jump]);
    await waitForScene(page, 'resultscreen');
    await waitUntil(page, 'persist asked', () => window.calls.some(([n]) => n === 'persist'));
    const s = await summary(page);
    assert.ok(s.rabbits >= 1 && s.best > 0, JSON.stringify(s));
    const seen = await calls(page);
    const stomps = seen.filter(([n, p]) => n === 'vibrate' && p === 30).length;
    assert.equal(stomps, s.rabbits, `a buzz a stomp: ${JSON.stringify(seen)}`);
    // Besides: the end's buzz, the lock let go by the result screen, the totals asked to be kept.
    const rest = seen.filter(([n, p]) => n !== 'vibrate' || p !== 30).map(([n]) => n).sort();
    assert.deepEqual(rest, ['persist', 'vibrate', 'wake-release'], JSON.stringify(seen));
    assert.deepEqual(seen.find(([n, p]) => n === 'vibrate' && p !== 30)[1], [60, 40, 120]);

    // Another run and its end ask for the totals no more.
    await page.evaluate(() => { window.calls = []; });
    await page.keyboard.press('Escape');  // the result screen's back plays again
    await waitForScene(page, 'Gameplay');
    await waitForFrames(page, 60);
    assert.deepEqual((await calls(page)).filter(([n]) => n === 'persist'), []);
    assert.deepEqual(errors, []);
  });

  test('a lost focus pauses a run, which shows paused; a menu goes on', async () => {
    const { page, errors } = await openPage('?seed=7&start=runner');
    await waitForFrames(page, 30);
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal(await page.evaluate(() => window.kavaroo.paused()), true);
    const at = await frame(page);
    await page.waitForTimeout(400);
    assert.equal(await frame(page), at, 'frames ran behind the pause');
    await waitUntil(page, 'the lock let go', () => window.calls.at(-1)[0] === 'wake-release');
    await tapAt(page, 640, 400);
    assert.equal(await page.evaluate(() => window.kavaroo.paused()), false, 'a tap plays on');

    const home = await openPage('?seed=7&start=home');
    await waitForFrames(home.page, 30);
    await home.page.evaluate(() => window.dispatchEvent(new Event('blur')));
    assert.equal(await home.page.evaluate(() => window.kavaroo.paused()), false);
    await waitForFrames(home.page, 30);
    assert.deepEqual([...errors, ...home.errors], []);
  });

  test('held upright, a screen asks to turn the phone and the game waits; turned, the run shows paused', async () => {
    const { page, errors } = await openPage('?seed=7&start=runner', { shape: kUpright, drawn: false });
    assert.equal(await visible(page, 'turn'), true, 'the turn screen covers the page');
    const at = await frame(page);
    await page.waitForTimeout(400);
    assert.ok((await frame(page)) <= at + 1, 'frames ran behind the turn screen');
    await page.screenshot({ path: shot('upright.png') });

    await page.setViewportSize(kLandscape.viewport);
    await waitUntil(page, 'the turn screen gone', () => document.getElementById('turn').hidden);
    assert.equal(await page.evaluate(() => window.kavaroo.paused()), true, 'the run came back paused');
    await tapAt(page, 640, 400);
    await waitForFrames(page, 30);

    // Turned upright on the home menu: it waits too, and plays on when turned back, unpaused.
    await page.keyboard.press('Escape');
    await waitForScene(page, 'Homepage');
    await page.setViewportSize(kUpright.viewport);
    await waitUntil(page, 'the turn screen', () => !document.getElementById('turn').hidden);
    const still = await frame(page);
    await page.waitForTimeout(300);
    assert.ok((await frame(page)) <= still + 1, 'the menu ran behind the turn screen');
    await page.setViewportSize(kLandscape.viewport);
    await waitForFrames(page, 30);
    assert.equal(await page.evaluate(() => window.kavaroo.paused()), false);
    assert.deepEqual(errors, []);
  });

  test('the back gesture on the bare home menu goes back to the page before; with none, a closed screen plays again', async () => {
    const ctx = await rig.newContext({ serviceWorkers: 'block', ...kLandscape, hasTouch: true, isMobile: true });
    const before = base + 'manifest.webmanifest';
    const first = await ctx.newPage();
    await first.goto(before);
    await first.goto(base + '?start=home');
    await first.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null);
    await waitForFrames(first, 60);
    await tapAt(first, 1000, 600);  // a tap on nothing lets the page keep its history entry
    await first.evaluate(() => history.back());
    await first.waitForURL(before);

    // A page opened from the home screen: nothing behind it.
    const { page, errors } = await openPage('?start=home');
    await (await page.context().newCDPSession(page)).send('Page.resetNavigationHistory');
    await page.reload();
    await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null);
    assert.equal(await page.evaluate(() => history.length), 1, 'nothing behind the page');
    await waitForFrames(page, 60);
    await tapAt(page, 1000, 600);
    await page.evaluate(() => history.back());
    await waitUntil(page, 'the game closed', () => window.kavaroo.finished());
    assert.equal(await visible(page, 'closed'), true, 'the closed screen covers the menu');
    await page.screenshot({ path: shot('closed.png') });
    await page.getByRole('button', { name: 'Play again' }).tap();
    await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null && !window.kavaroo.finished());
    assert.equal(await page.evaluate(() => document.getElementById('closed').hidden), true);
    assert.deepEqual(errors, []);
  });

  test('share: the share sheet where there is one, else the text and the address to the clipboard, said; rate thanks', async () => {
    const address = base;
    // No share sheet (a desktop's chromium): the clipboard, and a notice saying so.
    const bare = await openPage('?start=home', {
      setup: () => {
        delete Navigator.prototype.share;
        Object.defineProperty(navigator, 'clipboard', { configurable: true, value: { writeText: async (t) => { window.calls.push(['clipboard', t]); } } });
      },
    });
    await waitForFrames(bare.page, 60);
    await tapAt(bare.page, 640, 140);
    await waitUntil(bare.page, 'the clipboard', () => window.calls.some(([n]) => n === 'clipboard'));
    const copied = (await calls(bare.page)).find(([n]) => n === 'clipboard')[1];
    assert.match(copied, /^Kavaroo, the jungle runner/);
    assert.ok(copied.endsWith(address), copied);
    assert.equal(await bare.page.evaluate(() => window.kavaroo.notice()), 'COPIED TO YOUR CLIPBOARD: KAVAROO AND ITS ADDRESS');

    // A phone's share sheet: the text and the address go there, the game says nothing over it.
    const phone = await openPage('?start=home', {
      setup: () => { navigator.share = async (data) => { window.calls.push(['share', data]); }; },
    });
    await waitForFrames(phone.page, 60);
    await tapAt(phone.page, 640, 140);
    await waitUntil(phone.page, 'the share sheet', () => window.calls.some(([n]) => n === 'share'));
    const shared = (await calls(phone.page)).find(([n]) => n === 'share')[1];
    assert.deepEqual(shared, { title: 'Kavaroo', text: 'Kavaroo, the jungle runner: how far can you run?', url: address });
    assert.doesNotMatch(await phone.page.evaluate(() => window.kavaroo.notice()), /SHARE|COPIED/);

    // The result screen's rate: thanks, and no store named on a web page.
    const result = await openPage('?start=result', { setup: () => { navigator.share = async (d) => { window.calls.push(['share', d]); }; } });
    await waitForFrames(result.page, 60);
    await tapAt(result.page, 840, 220);
    await waitUntil(result.page, 'the thanks', () => window.kavaroo.notice() !== '');
    assert.equal(await result.page.evaluate(() => window.kavaroo.notice()), 'THANKS FOR PLAYING KAVAROO!');
    assert.deepEqual((await calls(result.page)).filter(([n]) => n === 'share'), []);
    assert.deepEqual([...bare.errors, ...phone.errors, ...result.errors], []);
  });

  test('the sound taken up again after an interruption: a suspended context resumes, a closed one is made anew', async () => {
    const { page, errors } = await openPage('?seed=7&start=home');
    await waitForFrames(page, 60);
    await tapAt(page, 1000, 600);  // the first touch lets the sound start
    await waitUntil(page, 'the sound', () => window.kavaroo.sound().context === 'running');
    // A phone call: the browser suspends the context behind the game's back.
    await page.evaluate(() => window.contexts[0].suspend());
    assert.equal((await page.evaluate(() => window.kavaroo.sound())).context, 'suspended');
    await page.evaluate(() => window.dispatchEvent(new Event('focus')));
    await waitUntil(page, 'the sound resumed', () => window.kavaroo.sound().context === 'running');
    assert.equal(await page.evaluate(() => window.contexts.length), 1, 'the same context resumed');
    // A context the interruption closed: the next touch makes another.
    await page.evaluate(() => window.contexts[0].close());
    await tapAt(page, 1000, 600);
    await waitUntil(page, 'a new context', () => window.contexts.length === 2 && window.kavaroo.sound().context === 'running');
    assert.deepEqual(errors, []);
  });
});

// Pictures for a person to look at, in the folder KAVAROO_SHOTS names; elsewhere a scratch one.
let shotsDir = null;
function shot(name) {
  if (!shotsDir) {
    shotsDir = process.env.KAVAROO_SHOTS || fs.mkdtempSync(path.join(os.tmpdir(), 'kavaroo-phone-'));
    fs.mkdirSync(shotsDir, { recursive: true });
  }
  return path.join(shotsDir, name);
}
