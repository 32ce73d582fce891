// Start-up: reads the address, loads the game this browser runs (checked, game_files.js),
// waits until this tab is the one that plays (tabs.js), brings the data folder back
// (storage.js), gives the game its leaderboard server where the page has one (server.js),
// starts the game on the address's command line at the canvas's size, hands the screen to the
// renderer the address asks for and runs its frames.
import { commandLine, has } from './address.js';
import { fetchChecked, loadScript } from './game_files.js';
import * as message from './message.js';
import * as renderer from './renderer.js';
import { serverOf } from './server.js';
import { shareFilesOf } from './sharing.js';
import { backToMenu, fetchWatchedRun, watchBestRun, watchingBestRun } from './watching.js';

const reload = () => location.reload();

// `page`: the page's parts (main.js).
export async function start(page) {
  const { build, session, sound, storage, sizing, frames, tabs, server } = page;
  const args = commandLine(location.search);
  server.origin = serverOf(location.search);
  const [createKavaroo, wasm, pack] = await Promise.all([
    loadScript(build.name + '.js'), fetchChecked(build.name + '.wasm'), fetchChecked('kavaroo.data')]);
  const module = await createKavaroo({
    wasmBinary: wasm,
    getPreloadedPackage: () => pack,
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    kavarooAudio: sound,
    kavarooShare: page.share,
    kavarooWatchBest: watchBestRun,
    kavarooFetch: (...request) => server.fetch(...request),
    kavarooAnswered: (...answer) => server.answered(...answer),
  });
  session.attach(module);
  sound.fs = module.FS;
  shareFilesOf(module.FS);

  await tabs.claim(() => new Promise((resolve) => {
    message.show('Kavaroo is open in another tab. Tap here to play here (the other tab stops).', { tap: resolve });
  }));
  message.hide();
  tabs.onAskedToStop = async () => {
    if (!session.live) return;
    session.api.flush();
    // What the other tab reads must hold all this one earned: written first, as far as it goes.
    await Promise.race([storage.stored().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 3000))]);
    session.stopped = true;
    storage.close();
    sound.setPaused(true);
    message.show('Kavaroo is playing in another tab. Tap here to play here.', { tap: reload });
  };

  storage.onProblem = (problem, detail) => {
    session.api.copyProblem(problem);
    if (problem) console.warn(`kavaroo: progress not saved: ${problem} (${detail})`);
  };
  await storage.open(module.FS);
  if (storage.unavailable) {
    message.show('This browser keeps no data for Kavaroo here: the game plays, but keeps nothing.', { seconds: 8 });
  }
  await sizing.measured;
  const { w, h } = sizing.measure();
  const asked = renderer.asked(location.search);
  if (!asked.name) return session.fail(asked.why);
  await fetchWatchedRun(args, module.FS);
  // Online from the first frame: the game signs in and sends the runs waiting in its data folder.
  if (server.origin) session.api.useServer(server.origin);
  if (session.check(session.api.start(args.join('\n'), w, h) ? 0 : -1) < 0) return;
  frames.renderer = renderer.choose(session, asked.name);
  if (document.hidden && session.check(session.api.hidden(1)) < 0) return;
  // The game closed: the closed screen, and the page goes back. A watched run that ends, or a
  // run of so many frames, leaves its last picture on the page instead; the player's best run,
  // watched from the home menu, goes back to the home menu.
  frames.onFinished = () => {
    if (watchingBestRun()) backToMenu();
    else if (!has('frames') && !has('watch')) page.closed.show();
  };
  frames.start();
}
