// The page's figures beside the native program's, in one run (a benchmark, never a test):
//   - the first frame after load: from the start of navigation to the first frame on the canvas,
//     over several fresh loads;
//   - a run's frame: the autoplayed runner at 1280 x 720, in the page (the step, the software
//     renderer and the copy to the canvas, per animation frame) and natively (page_frames: the
//     same game inside the page, built for this machine, a step and a drawing per frame).
//
//   cmake -B build-bench -DKAVAROO_BUILD_BENCH=ON && cmake --build build-bench --target page_frames
//   scripts/web-build.sh
//   node bench/web/page_bench.mjs [build-web/page] [build-bench/bench/web/page_frames]
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import zlib from 'node:zlib';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const pageDir = path.resolve(process.argv[2] || path.join(root, 'build-web/page'));
const native = path.resolve(process.argv[3] || path.join(root, 'build-bench/bench/web/page_frames'));
const require = createRequire(path.join(root, 'tests/web/package.json'));
const { chromium } = require('playwright-core');
const kFrames = 1200;
const kLoads = 7;

for (const f of [path.join(pageDir, 'kavaroo.wasm'), native]) {
  if (!fs.existsSync(f)) {
    console.error(`page_bench: ${f} is missing (see the top of this file)`);
    process.exit(2);
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor((s.length - 1) / 2)];
};
const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(q * (s.length - 1))];
};

const nativeLine = execFileSync(native, ['1280', '720', String(kFrames), '--seed', '7', '--start', 'runner', '--autoplay'],
  { encoding: 'utf8' }).trim();
const nativeFrames = JSON.parse(nativeLine);

const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', pageDir],
  { stdio: ['ignore', 'pipe', 'ignore'] });
const port = await new Promise((resolve) => {
  let text = '';
  server.stdout.on('data', (d) => {
    text += d;
    const m = /port (\d+)/.exec(text);
    if (m) resolve(Number(m[1]));
  });
});
const base = `http://127.0.0.1:${port}/`;
const browser = await chromium.launch({ executablePath: process.env.KAVAROO_CHROMIUM || '/usr/bin/chromium' });
try {
  const firstFrames = [];
  for (let i = 0; i < kLoads; i++) {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'block' });
    const page = await ctx.newPage();
    await page.goto(base + '?seed=7');
    await page.waitForFunction(() => window.kavaroo && window.kavaroo.firstFrameMs !== null);
    firstFrames.push(await page.evaluate(() => window.kavaroo.firstFrameMs));
    await ctx.close();
  }

  const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 }, serviceWorkers: 'block' });
  const page = await ctx.newPage();
  await page.goto(base + `?seed=7&start=runner&autoplay=1&frames=${kFrames}`);
  await page.waitForFunction(() => window.kavaroo && window.kavaroo.finished(), null, { timeout: 120000, polling: 200 });
  const times = await page.evaluate(() => window.kavaroo.frameTimes);
  const ran = await page.evaluate(() => window.kavaroo.frame());
  await ctx.close();

  const sizes = {};
  for (const f of ['kavaroo.wasm', 'kavaroo.js', 'kavaroo.data']) {
    const bytes = fs.readFileSync(path.join(pageDir, f));
    sizes[f] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  const ms = (x) => x.toFixed(2);
  console.log(`first frame after load (${kLoads} loads): median ${ms(median(firstFrames))} ms, max ${ms(Math.max(...firstFrames))} ms`);
  console.log(`run frame, 1280 x 720, seed 7, autoplay, ${kFrames} frames:`);
  console.log(`  page   : median ${ms(median(times))} ms, p95 ${ms(quantile(times, 0.95))} ms, max ${ms(Math.max(...times))} ms` +
              ` (${times.length} drawings for ${ran} frames)`);
  console.log(`  native : median ${ms(nativeFrames.p50_ms)} ms, p95 ${ms(nativeFrames.p95_ms)} ms, max ${ms(nativeFrames.max_ms)} ms` +
              ` (${nativeFrames.frames} frames)`);
  console.log(`  page / native (medians): ${(median(times) / nativeFrames.p50_ms).toFixed(2)}`);
  for (const [f, s] of Object.entries(sizes)) console.log(`${f}: ${s.bytes} bytes, ${s.gzipped} gzipped`);
} finally {
  await browser.close();
  server.kill();
}
