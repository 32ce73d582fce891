// What the browser tests share to start: a skip with the reason (exit 77, which CTest counts
// as skipped), playwright-core and Debian's chromium, a program on loopback whose port it says
// as it starts (the page's static server, the leaderboard server), and the browser contexts a
// test opened, closed after it.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export const kSkip = 77;

// A test file's skip: prints `${label} skipped: ${why}` and exits 77.
export function skipper(label) {
  return (why) => {
    console.log(`${label} skipped: ${why}`);
    process.exit(kSkip);
  };
}

// The page folder with its game in it, else a skip.
export function requirePage(pageDir, skip) {
  if (!pageDir || !fs.existsSync(path.join(pageDir, 'index.html'))) skip(`no page folder at '${pageDir}' (build it with scripts/web-build.sh)`);
  if (!fs.existsSync(path.join(pageDir, 'kavaroo.wasm'))) skip(`the page folder '${pageDir}' has no kavaroo.wasm`);
}

// playwright-core's chromium driver for the browser at `chromiumPath`, else a skip.
export async function requireChromium(chromiumPath, skip) {
  if (!fs.existsSync(chromiumPath)) skip(`no chromium at ${chromiumPath} (Debian package chromium)`);
  try {
    return (await import('playwright-core')).chromium;
  } catch (e) {
    return skip(`playwright-core is not installed (npm ci in tests/web): ${e.message}`);
  }
}

// Starts `command` and waits for the line of its output that `portPattern` finds its port in
// (it listens on port 0: the system picks a free one). {proc, port, output()}: output() is
// everything it printed so far, for a failure's message.
export async function startListening(command, args, portPattern, { what = command, env, timeoutMs = 10000 } = {}) {
  const proc = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], env: env || process.env });
  let text = '';
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${what} did not start: ${text}`)), timeoutMs);
    const read = (d) => {
      text += d;
      const m = portPattern.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(Number(m[1]));
      }
    };
    proc.stdout.on('data', read);
    proc.stderr.on('data', read);
    proc.on('exit', (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`${what} exited (${signal || code}): ${text}`));
    });
  });
  proc.removeAllListeners('exit');
  return { proc, port, output: () => text };
}

// A plain static server of `dir` on loopback (no special headers): {proc, url}.
export async function startStaticServer(dir) {
  const { proc, port } = await startListening(
    'python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir], /port (\d+)/,
    { what: 'the static server' });
  return { proc, url: `http://127.0.0.1:${port}/` };
}

// Stops a program started here and waits until it is gone.
export async function stop(proc, signal = 'SIGTERM') {
  if (!proc || proc.exitCode !== null || proc.signalCode !== null) return;
  const gone = new Promise((resolve) => proc.once('exit', resolve));
  proc.kill(signal);
  await gone;
}

// The page's static server and one headless chromium for a whole test file, with the contexts
// each test opened closed after it. `browserArgs`: chromium's extra flags.
export class Rig {
  constructor(chromium, chromiumPath, pageDir, browserArgs = []) {
    Object.assign(this, { chromium, chromiumPath, pageDir, browserArgs });
    this.server = null;
    this.base = '';
    this.browser = null;
    this.contexts = [];
  }

  async start() {
    ({ proc: this.server, url: this.base } = await startStaticServer(this.pageDir));
    this.browser = await this.chromium.launch({ executablePath: this.chromiumPath, headless: true, args: this.browserArgs });
  }

  // A browser context of its own (its own IndexedDB, as a phone that never saw the game), closed
  // after the test.
  async newContext(options) {
    const ctx = await this.browser.newContext(options);
    this.contexts.push(ctx);
    return ctx;
  }

  async closeContexts() {
    for (const ctx of this.contexts.splice(0)) await ctx.close().catch(() => {});
  }

  async close() {
    if (this.browser) await this.browser.close();
    await stop(this.server);
  }
}
