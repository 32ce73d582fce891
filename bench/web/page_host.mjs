// What the page's benchmarks share: the page's folder served on loopback, chromium to load it
// in, and fresh pages of it that wait for the game's first frame.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { createRequire } from 'node:module';

export const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const require = createRequire(path.join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');

// The page's folder: the one given, else the web build's.
export const pageFolder = (given) => path.resolve(given || path.join(root, 'build-web/page'));

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];

// Serves `dir` on a free loopback port: { base, close }.
export async function servePage(dir) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const port = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (d) => {
      text += d;
      const m = /port (\d+)/.exec(text);
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) => reject(new Error(`the page's server ended (${code}) before it listened`)));
  });
  return { base: `http://127.0.0.1:${port}/`, close: () => server.kill() };
}

export const launchChromium = (args = []) =>
  chromium.launch({ executablePath: process.env.KAVAROO_CHROMIUM || '/usr/bin/chromium', args });

// A fresh context and its page, with no service worker: every load fetches the page afresh.
export async function newPage(browser, { viewport = { width: 1280, height: 720 }, scale = 1 } = {}) {
  const ctx = await browser.newContext({ viewport, deviceScaleFactor: scale, serviceWorkers: 'block' });
  return { ctx, page: await ctx.newPage() };
}

export const firstFrame = (page) =>
  page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null, null, { timeout: 60000 });

// A fresh page at `url`, once the game has drawn its first frame.
export async function openPage(browser, url, screen) {
  const { ctx, page } = await newPage(browser, screen);
  await page.goto(url);
  await firstFrame(page);
  return { ctx, page };
}
