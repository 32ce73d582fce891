// The page's figures beside the native program's, in one run (a benchmark, never a test):
//   - the first frame after load: from the start of navigation to the first frame on the canvas,
//     over several fresh loads;
//   - a run's frame: the autoplayed runner at 1280 x 720, in the page with its software
//     renderer (renderer=software: the step, the drawing and the copy to the canvas; the copy
//     alone beside it; bench/web/renderer_bench.mjs measures WebGL) and natively (page_frames:
//     the same game inside the page, built for this machine, a step and a drawing per frame).
//     Both sides are measured alike in two ways: paced, a frame every 1/60 s (the page's
//     animation frames; page_frames --paced), as a player's frames come, and back to back
//     (kavaroo.step(1) in a loop; page_frames): a frame after a rest costs much more than one
//     right after another, on both sides. The page runs with the SIMD128 game this browser
//     loads, and with the plain one that browsers without SIMD128 load (WebAssembly.validate
//     made to say no). The page's clock ticks in steps of 0.1 ms (a page that is not
//     cross-origin isolated): back to back it reads the clock every kBatch frames.
//
//   cmake -B build-bench -DKAVAROO_BUILD_BENCH=ON && cmake --build build-bench --target page_frames
//   scripts/web-build.sh
//   node bench/web/page_bench.mjs [build-web/page] [build-bench/bench/web/page_frames]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { firstFrame, launchChromium, median, newPage, openPage, pageFolder, root, servePage } from './page_host.mjs';

const pageDir = pageFolder(process.argv[2]);
const native = path.resolve(process.argv[3] || path.join(root, 'build-bench/bench/web/page_frames'));
const kFrames = 1200;
const kLoads = 7;
const kBatch = 20;

for (const f of [path.join(pageDir, 'kavaroo.wasm'), native]) {
  if (!fs.existsSync(f)) {
    console.error(`page_bench: ${f} is missing (see the top of this file)`);
    process.exit(2);
  }
}

const quantile = (xs, q) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(q * (s.length - 1))];
};

const nativeRun = (pacing) => JSON.parse(execFileSync(native,
  ['1280', '720', String(kFrames), ...pacing, '--seed', '7', '--start', 'runner', '--autoplay'], { encoding: 'utf8' }).trim());
const nativePaced = nativeRun(['--paced']);
const nativeBackToBack = nativeRun([]);

const server = await servePage(pageDir);
const base = server.base;
const browser = await launchChromium();
try {
  const firstFrames = [];
  for (let i = 0; i < kLoads; i++) {
    const { ctx, page } = await openPage(browser, base + '?seed=7');
    firstFrames.push(await page.evaluate(() => window.kavaroo.firstFrameMs));
    await ctx.close();
  }

  const runs = [];
  for (const plain of [false, true]) {
    const { ctx, page } = await newPage(browser);
    if (plain) await page.addInitScript(() => { WebAssembly.validate = () => false; });
    await page.goto(base + `?seed=7&start=runner&autoplay=1&frames=${kFrames}&renderer=software`);
    await page.waitForFunction(() => window.kavaroo && window.kavaroo.finished(), null, { timeout: 120000, polling: 200 });
    const paced = await page.evaluate(() => ({
      build: window.kavaroo.build, times: window.kavaroo.frameTimes, present: window.kavaroo.presentTimes,
      ran: window.kavaroo.frame(),
    }));
    // Back to back: the same run again from its start, in a fresh page whose animation frames
    // cannot step in between (one script call runs every frame).
    await page.goto(base + `?seed=7&start=runner&autoplay=1&frames=${kFrames}&renderer=software`);
    await firstFrame(page);
    const batches = await page.evaluate((batch) => {
      const out = [];
      while (!window.kavaroo.finished()) {
        const t0 = performance.now();
        let ran = 0;
        for (let i = 0; i < batch; i++) ran += Math.max(0, window.kavaroo.step(1));
        if (ran > 0) out.push((performance.now() - t0) / ran);
      }
      return out;
    }, kBatch);
    runs.push({ ...paced, batches });
    await ctx.close();
  }

  const sizes = {};
  for (const f of ['kavaroo.wasm', 'kavaroo-simd.wasm', 'kavaroo.js', 'kavaroo.data']) {
    const bytes = fs.readFileSync(path.join(pageDir, f));
    sizes[f] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  const ms = (x) => x.toFixed(2);
  const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;
  console.log(`first frame after load (${kLoads} loads): median ${ms(median(firstFrames))} ms, max ${ms(Math.max(...firstFrames))} ms`);
  console.log(`run frame, 1280 x 720, seed 7, autoplay, ${kFrames} frames, paced at 60 Hz:`);
  for (const { build, times, present, ran } of runs) {
    console.log(`  page ${build.padEnd(5)}: median ${ms(median(times))} ms, mean ${ms(mean(times))} ms,` +
                ` p95 ${ms(quantile(times, 0.95))} ms, max ${ms(Math.max(...times))} ms` +
                ` (${times.length} drawings for ${ran} frames); the copy to the canvas: median ${ms(median(present))} ms,` +
                ` mean ${ms(mean(present))} ms`);
  }
  console.log(`  native    : median ${ms(nativePaced.p50_ms)} ms, mean ${ms(nativePaced.mean_ms)} ms,` +
              ` p95 ${ms(nativePaced.p95_ms)} ms, max ${ms(nativePaced.max_ms)} ms (${nativePaced.frames} frames)`);
  console.log(`back to back (the page in readings of ${kBatch} frames):`);
  for (const { build, batches } of runs) {
    console.log(`  page ${build.padEnd(5)}: median ${ms(median(batches))} ms, mean ${ms(mean(batches))} ms` +
                ` (${batches.length} readings)`);
  }
  console.log(`  native    : median ${ms(nativeBackToBack.p50_ms)} ms, mean ${ms(nativeBackToBack.mean_ms)} ms`);
  for (const { build, times, batches } of runs) {
    console.log(`page ${build} / native (medians): paced ${(median(times) / nativePaced.p50_ms).toFixed(2)},` +
                ` back to back ${(median(batches) / nativeBackToBack.p50_ms).toFixed(2)}`);
  }
  for (const [f, s] of Object.entries(sizes)) console.log(`${f}: ${s.bytes} bytes, ${s.gzipped} gzipped`);
} finally {
  await browser.close();
  server.close();
}
