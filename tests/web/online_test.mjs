// The page as a client of the leaderboard server: the real kavaroo-server on loopback (SQLite in
// a temporary folder, the test page's origin allowed), the page in headless chromium with
// ?server=, requests going out through the game's own transport (the browser's fetch).
//
//   KAVAROO_PAGE_DIR   the page folder (build-web/page)
//   KAVAROO_SERVER     the server program (build/server/kavaroo-server)
//   KAVAROO_ASSETS     the game's assets, for the server's replays
//   KAVAROO_CHROMIUM   the browser (default /usr/bin/chromium)
//
// Exits 77 (skipped, with the reason) when the page, the server, the browser or playwright-core
// is missing.
import { after, afterEach, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { Rig, requireChromium, requirePage, skipper, startListening, stop } from './harness.mjs';

const pageDir = process.env.KAVAROO_PAGE_DIR || '';
const serverProgram = process.env.KAVAROO_SERVER || '';
const assetsDir = process.env.KAVAROO_ASSETS || '';
const chromiumPath = process.env.KAVAROO_CHROMIUM || '/usr/bin/chromium';

const skip = skipper('online test');
requirePage(pageDir, skip);
if (!serverProgram || !fs.existsSync(serverProgram)) skip(`no leaderboard server at '${serverProgram}'`);
const chromium = await requireChromium(chromiumPath, skip);

const rig = new Rig(chromium, chromiumPath, pageDir);
let dbDir;

// The leaderboard server on a free loopback port, on its own SQLite file (kept over a restart),
// taking browsers' requests from the test page's origin only.
class Board {
  constructor(db) {
    this.db = db;
    this.proc = null;
    this.url = '';
  }

  async start(port = 0) {
    const { proc, port: listening, output } = await startListening(serverProgram, [
      '--db', this.db, '--port', String(port), '--origin', new URL(rig.base).origin, '--assets', assetsDir,
      '--workers', '1', '--http-threads', '2'], /listening on http:\/\/[\d.]+:(\d+)/, { what: 'kavaroo-server' });
    this.proc = proc;
    this.output = output;
    this.url = `http://127.0.0.1:${listening}`;
    return this;
  }

  stop() {
    return stop(this.proc);
  }

  async get(route) {
    const r = await fetch(this.url + route);
    assert.equal(r.status, 200, `GET ${route}`);
    return route === '/metrics' ? r.text() : r.json();
  }

  // How many requests the server answered on `route` (its counters).
  async requests(route) {
    const text = await this.get('/metrics');
    let n = 0;
    for (const m of text.matchAll(/^kavaroo_requests_total\{([^}]*)\} (\d+)/gm))
      if (m[1].includes(`route="${route}"`)) n += Number(m[2]);
    return n;
  }
}

let board;

before(async () => {
  await rig.start();
  dbDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kavaroo-online-'));
  board = await new Board(path.join(dbDir, 'board.sqlite')).start();
});
afterEach(() => rig.closeContexts());
after(async () => {
  await rig.close();
  if (board) await board.stop();
  if (dbDir) fs.rmSync(dbDir, { recursive: true, force: true });
});

// A page of its own browser context (its own IndexedDB) at `query`, waited for until it plays.
async function openPage(query, { at = rig.base, context, serviceWorkers = 'block', viewport = { width: 1280, height: 720 } } = {}) {
  const ctx = context || (await rig.newContext({ viewport, serviceWorkers }));
  const page = await ctx.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // What the game logs of its online play, for a failure's message.
  page.log = [];
  page.on('console', (m) => { if (m.text().includes('online')) page.log.push(m.text()); });
  await page.goto(at + query);
  await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 20000 });
  return { ctx, page, errors };
}

const request = (page, method, route, body) =>
  page.evaluate(([m, r, b]) => window.kavaroo.request(m, r, b), [method, route, body]);

describe('the page\'s transport', () => {
  test('reaches the server through the browser\'s fetch: a new player, a board, an error of the server\'s', async () => {
    const { page, errors } = await openPage(`?server=${encodeURIComponent(board.url + '/')}&start=home&renderer=software`);
    assert.equal(await page.evaluate(() => window.kavaroo.server), board.url);

    const player = await request(page, 'POST', '/players', '');
    assert.equal(player.status, 201, JSON.stringify(player));
    assert.equal(player.error, '');
    assert.match(player.headers['content-type'], /^application\/json/);
    const { id, token } = JSON.parse(player.body);
    assert.match(id, /^[0-9a-f]{32}$/);
    assert.match(token, /^[0-9a-f]{64}$/);

    const boards = await request(page, 'GET', '/boards/distance?limit=5', '');
    assert.equal(boards.status, 200);
    assert.equal(JSON.parse(boards.body).board, 'distance');
    // An answer of the server's that is an error is an answer: its status, its body, its headers.
    const refused = await request(page, 'PUT', '/players/me/name', '{"name":"Kip"}');
    assert.equal(refused.status, 401);
    assert.equal(JSON.parse(refused.body).error, 'no_credentials');
    assert.deepEqual(errors, []);
  });

  test('a page whose origin the server does not allow gets status 0 and the browser\'s reason', async () => {
    // The same page from another origin (localhost, not 127.0.0.1): the server's CORS answers it
    // with no headers for it, and the browser keeps the answer from the page.
    const other = rig.base.replace('127.0.0.1', 'localhost');
    const { page } = await openPage(`?server=${encodeURIComponent(board.url)}&start=home&renderer=software`, { at: other });
    const answer = await request(page, 'POST', '/players', '');
    assert.equal(answer.status, 0, JSON.stringify(answer));
    assert.match(answer.error, /fetch/i);
    assert.deepEqual(answer.headers, {});
    assert.equal(answer.body, '');
  });

  test('a server that does not answer is status 0 too, and the game goes on', async () => {
    const { page } = await openPage('?server=http://127.0.0.1:9&start=home&renderer=software');
    const answer = await request(page, 'GET', '/boards/distance', '');
    assert.equal(answer.status, 0);
    assert.match(answer.error, /fetch/i);
    const frame = await page.evaluate(() => window.kavaroo.frame());
    await page.waitForFunction((f) => window.kavaroo.frame() > f + 10, frame);
  });

  test('the service worker leaves the server\'s requests alone: each goes to the server, none is cached', async () => {
    const ctx = await rig.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'allow' });
    const query = `?server=${encodeURIComponent(board.url)}&start=home&renderer=software`;
    const { page } = await openPage(query, { context: ctx });
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.reload();
    await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null && navigator.serviceWorker.controller);
    const before = await board.requests('board');
    for (let i = 0; i < 3; i++) assert.equal((await request(page, 'GET', '/boards/distance', '')).status, 200);
    assert.equal(await board.requests('board') - before, 3);
    const cached = await page.evaluate(async () => {
      const urls = [];
      for (const name of await caches.keys()) for (const r of await (await caches.open(name)).keys()) urls.push(r.url);
      return urls;
    });
    assert.ok(cached.length > 0, 'the release is cached');
    assert.deepEqual(cached.filter((u) => u.startsWith(board.url)), []);
  });
});

describe('the page\'s server address', () => {
  test('server= empty plays offline: the game has no transport', async () => {
    const { page } = await openPage('?server=&start=home&renderer=software');
    assert.equal(await page.evaluate(() => window.kavaroo.server), '');
    await assert.rejects(request(page, 'GET', '/healthz', ''), /no server/);
  });
});

// ---- runs sent to the server ----------------------------------------------------------------

const summary = async (page) => JSON.parse(await page.evaluate(() => window.kavaroo.summary()));
async function waitUntil(page, what, fn, arg, timeout = 30000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 100 });
  } catch (e) {
    throw new Error(`${what}: ${e.message}; the page: ${await page.evaluate(() => window.kavaroo.summary())}; ${page.log.join(' | ')}`);
  }
}
const waitForScene = (page, scene, timeout) =>
  waitUntil(page, `the ${scene} scene`, (s) => JSON.parse(window.kavaroo.summary()).scene === s, scene, timeout);

// The files of the page's data folder as IndexedDB keeps them: name -> size.
const storedFiles = (page) => page.evaluate(() => new Promise((resolve, reject) => {
  const open = indexedDB.open('kavaroo');
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    if (!db.objectStoreNames.contains('folder')) return db.close(), resolve({});
    const get = db.transaction('folder').objectStore('folder').get('data');
    get.onsuccess = () => {
      db.close();
      resolve(Object.fromEntries(Object.entries(get.result ? get.result.files : {}).map(([n, b]) => [n, b.length])));
    };
  };
}));
const waitingRuns = async (page) => Object.keys(await storedFiles(page)).filter((n) => n.startsWith('outbox/'));

// Looks again every quarter second until `fn` says yes, for `seconds` at most.
async function eventually(what, fn, seconds = 30) {
  for (let i = 0; ; i++) {
    const got = await fn();
    if (got) return got;
    assert.ok(i < seconds * 4, `${what}: not in ${seconds} s`);
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

// Taps a button at `point` (CSS pixels) until `scene` shows: a screen's buttons take taps only
// once they are in (after its fade).
async function tapUntil(page, point, scene) {
  for (let i = 0; i < 10; i++) {
    await page.mouse.click(point.x, point.y);
    try {
      await page.waitForFunction((s) => JSON.parse(window.kavaroo.summary()).scene === s, scene, { timeout: 1500, polling: 50 });
      return;
    } catch {
      // not yet
    }
  }
  throw new Error(`no ${scene} after ten taps; the page: ${await page.evaluate(() => window.kavaroo.summary())}`);
}

// A run of the player's from the home menu's play button, at the page's own pace (the server
// ranks only a run whose game time is the time it took): the intro's tap, `standSeconds`
// standing, then the pedal held by the mouse until the hero runs into something. `meanwhile`
// runs once the run is under way. The page is signed in first, so that the run gets a ticket.
async function playARun(page, { standSeconds = 2, meanwhile } = {}) {
  const at = async (x, y) => page.evaluate(([a, b]) => window.kavaroo.toPage(a, b), [x, y]);
  await eventually('the page signs in', async () => 'online-player.txt' in (await storedFiles(page)));
  await waitForScene(page, 'Homepage');
  await tapUntil(page, await at(640, 300), 'Gameplay');
  await page.waitForTimeout(1000);
  const intro = await at(640, 400);
  await page.mouse.click(intro.x, intro.y);
  await page.waitForTimeout(standSeconds * 1000);
  if (meanwhile) await meanwhile();
  const pedal = await at(1100, 100);
  await page.mouse.move(pedal.x, pedal.y);
  await page.mouse.down();
  await waitForScene(page, 'resultscreen', 90000);
  await page.mouse.up();
  return summary(page);
}

const distanceBoard = () => board.get('/boards/distance?limit=100').then((b) => b.entries);

describe('runs on the board', () => {
  // From the splash screen, as a player opens the game.
  const query = () => `?server=${encodeURIComponent(board.url)}&renderer=software`;
  const small = { width: 640, height: 360 };

  test('a run played on the page is replayed by the server and ranked', async () => {
    const { page, errors } = await openPage(query(), { viewport: small });
    const before = (await distanceBoard()).length;
    const played = await playARun(page);
    const entries = await eventually('the run on the board', async () => {
      const e = await distanceBoard();
      return e.length > before && e;
    });
    assert.ok(entries.some((e) => e.distance === played.miles), `${played.miles} miles in ${JSON.stringify(entries)}; ${page.log.join(' | ')}`);
    await eventually('the sent run gone from the stored outbox', async () => (await waitingRuns(page)).length === 0);

    // The home menu's leaderboard: the server's board, the run on it as the player's own.
    await tapUntil(page, await page.evaluate(() => window.kavaroo.toPage(440, 220)), 'Homepage');  // the result screen's home
    // Tapped until the screen opens (the menu's buttons come in after its fade); a tap on the open
    // screen there meets none of its controls.
    const leaderboard = await page.evaluate(() => window.kavaroo.toPage(480, 140));
    const lines = await eventually('the board on the leaderboard screen', async () => {
      if ((await page.evaluate(() => window.kavaroo.boardLines())).length === 0) await page.mouse.click(leaderboard.x, leaderboard.y);
      await page.waitForTimeout(500);
      const shown = await page.evaluate(() => window.kavaroo.boardLines());
      return shown.some((l) => l.endsWith('YOU')) && shown;
    }, 15);
    assert.ok(lines.some((l) => l.includes(`${played.miles} MILES`) && l.endsWith('YOU')), JSON.stringify(lines));
    assert.deepEqual(errors, []);
  });

  test('a run that ends while the server is down waits in IndexedDB, and goes once, after a reload, when it is back', async () => {
    const ctx = await rig.newContext({ viewport: small, serviceWorkers: 'block' });
    const { page } = await openPage(query(), { context: ctx });
    // The run starts on the server's ticket; the server goes away before it ends.
    const played = await playARun(page, { standSeconds: 12, meanwhile: () => board.stop() });
    const waiting = await eventually('the run waiting in the stored data folder', async () => {
      const w = await waitingRuns(page);
      return w.length > 0 && w;
    });
    assert.equal(waiting.length, 1, JSON.stringify(waiting));
    const ranked = (await board.start(new URL(board.url).port), (await distanceBoard()).length);
    await page.reload();
    await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null);
    const entries = await eventually('the waiting run on the board', async () => {
      const e = await distanceBoard();
      return e.length > ranked && e;
    });
    assert.ok(entries.some((e) => e.distance === played.miles), `${played.miles} miles in ${JSON.stringify(entries)}`);
    await eventually('the sent run gone from the stored outbox', async () => (await waitingRuns(page)).length === 0);
    // Once: the next launch sends nothing again.
    const sent = await board.requests('submit_run');
    assert.equal(sent, 1);
    await page.reload();
    await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null);
    await waitForScene(page, 'Homepage');
    await page.waitForTimeout(1000);
    assert.equal(await board.requests('submit_run'), sent);
  });
});
