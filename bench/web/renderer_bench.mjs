// What each of the page's renderers costs a phone (a benchmark, never a test): for WebGL and
// the software renderer, at the phone sizes and the design size, with the CPU as it is and
// throttled 4x and 6x (Emulation.setCPUThrottlingRate, chromium's stand-in for a slow phone):
//   - main: the CPU seconds a wall second of the page's main thread (wasm, script, style, the
//     canvas calls): chromium's ThreadTime, over kSeconds. The GPU process is left out: on a
//     phone that work is the graphics chip's. Throttled, chromium stalls the main thread
//     instead of making its work cost more CPU here, so a throttled line's main is this
//     machine's CPU, and busy (TaskDuration: the wall time the thread spends in tasks,
//     stalls and waits for the GPU process included) is what the slow phone would spend;
//   - fps: the frames drawn a second that showed something new (a frame like the last draws
//     nothing and is not counted), and the game's steps a second beside it;
// for a run (?seed=7&start=runner&autoplay=1) and the still home menu (?start=home, its first
// seconds let go). Then the first frame after load (from the start of navigation, the median
// of a few fresh loads) and the size of the page's wasm files.
//
//   scripts/web-build.sh --target kavaroo_page_folder
//   node bench/web/renderer_bench.mjs [build-web/page]
//
// Headless chromium has no GPU here; its GPU process draws WebGL 2 and 1 on the CPU, with one
// of two software GPUs (KAVAROO_BENCH_GPU):
//   llvmpipe     ANGLE on Mesa's OpenGL through EGL (--use-gl=angle --use-angle=gl-egl
//                --ignore-gpu-blocklist), the faster one: the default;
//   swiftshader  ANGLE on SwiftShader's Vulkan, chromium's own (--enable-unsafe-swiftshader),
//                what the browser test uses.
// Both take many cores of this machine at the phones' sizes: when the frames a second of
// WebGL fall short, see whether the GPU process was the one that could not keep up.
import fs from 'node:fs';
import path from 'node:path';
import { launchChromium, median, openPage, pageFolder, servePage } from './page_host.mjs';

const pageDir = pageFolder(process.argv[2]);
const kSeconds = Number(process.env.KAVAROO_BENCH_SECONDS || 10);
const kLoads = 5;

if (!fs.existsSync(path.join(pageDir, 'kavaroo.wasm'))) {
  console.error(`renderer_bench: no page in ${pageDir} (scripts/web-build.sh --target kavaroo_page_folder)`);
  process.exit(2);
}

const screens = [
  { name: '915x412 x 2.625', viewport: { width: 915, height: 412 }, scale: 2.625 },
  { name: '844x390 x 3', viewport: { width: 844, height: 390 }, scale: 3 },
  { name: '1280x720 x 1', viewport: { width: 1280, height: 720 }, scale: 1 },
];
const renderers = ['webgl', 'software'];
const throttles = [1, 4, 6];

const gpu = process.env.KAVAROO_BENCH_GPU || 'llvmpipe';
const gpuFlags = {
  llvmpipe: ['--use-gl=angle', '--use-angle=gl-egl', '--ignore-gpu-blocklist'],
  swiftshader: ['--enable-unsafe-swiftshader'],
}[gpu];
if (!gpuFlags) {
  console.error(`renderer_bench: KAVAROO_BENCH_GPU takes llvmpipe or swiftshader, not '${gpu}'`);
  process.exit(2);
}
const server = await servePage(pageDir);
const browser = await launchChromium(gpuFlags);
const open = (screen, query) => openPage(browser, server.base + query, screen);

async function measure(screen, renderer, throttle, query) {
  const { ctx, page } = await open(screen, `${query}&renderer=${renderer}`);
  try {
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Performance.enable', { timeDomain: 'timeTicks' });
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    await page.waitForTimeout(1500);  // the first pictures go up, the home menu's entrance ends
    const sample = async () => {
      const { metrics } = await cdp.send('Performance.getMetrics');
      const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
      const k = await page.evaluate(() => [window.kavaroo.drawn(), window.kavaroo.frame(), window.kavaroo.renderer]);
      return { cpu: m.ThreadTime, task: m.TaskDuration, time: m.Timestamp, drawn: k[0], steps: k[1], renderer: k[2] };
    };
    const a = await sample();
    await page.waitForTimeout(kSeconds * 1000);
    const b = await sample();
    const wall = b.time - a.time;
    return {
      renderer: b.renderer,
      main: (b.cpu - a.cpu) / wall,
      busy: (b.task - a.task) / wall,
      fps: (b.drawn - a.drawn) / wall,
      steps: (b.steps - a.steps) / wall,
    };
  } finally {
    await ctx.close();
  }
}

const pad = (s, n) => String(s).padEnd(n);
const num = (x, digits) => x.toFixed(digits).padStart(6);

try {
  console.log(`WebGL on ${gpu}; ${kSeconds} s of wall time a line; main: CPU s a second of the page's main thread, ` +
    'busy: its wall time in tasks a second; fps: frames drawn a second (game steps a second)');
  console.log(`${pad('screen', 17)}${pad('renderer', 10)}${pad('CPU', 5)}${pad('run: main', 11)}${pad('busy', 8)}` +
    `${pad('fps (steps)', 14)}${pad('home: main', 12)}${pad('busy', 8)}fps`);
  for (const screen of screens) {
    for (const renderer of renderers) {
      for (const throttle of throttles) {
        const run = await measure(screen, renderer, throttle, '?seed=7&start=runner&autoplay=1');
        const home = await measure(screen, renderer, throttle, '?seed=7&start=home');
        console.log(`${pad(screen.name, 17)}${pad(run.renderer, 10)}${pad(throttle + 'x', 5)}${num(run.main, 3)}     ` +
          `${num(run.busy, 3)}  ${num(run.fps, 1)} (${String(run.steps.toFixed(0)).padStart(2)})   ${num(home.main, 3)}      ` +
          `${num(home.busy, 3)}  ${num(home.fps, 1)}`);
      }
    }
  }
  for (const renderer of renderers) {
    const firsts = [];
    for (let i = 0; i < kLoads; i++) {
      const { ctx, page } = await open(screens[0], `?seed=7&renderer=${renderer}`);
      firsts.push(await page.evaluate(() => window.kavaroo.firstFrameMs));
      await ctx.close();
    }
    console.log(`first frame after load at ${screens[0].name}, ${renderer}: ${median(firsts).toFixed(0)} ms (median of ${kLoads})`);
  }
  for (const f of fs.readdirSync(pageDir).filter((n) => n.endsWith('.wasm')).sort())
    console.log(`${f}: ${(fs.statSync(path.join(pageDir, f)).size / 1e6).toFixed(2)} MB`);
} finally {
  await browser.close();
  server.close();
}
