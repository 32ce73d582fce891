// Kavaroo's page: loads the game (kavaroo.js and kavaroo.wasm, or kavaroo-simd.js and
// kavaroo-simd.wasm where the browser runs WebAssembly's 128-bit vector instructions; both read
// the assets from kavaroo.data), gives it the canvas, the player's fingers, mouse and keys,
// sound, the tab's lifecycle and storage in IndexedDB, and offers window.kavaroo to scripts
// (tests, the benchmark):
//   kavaroo.ready       a promise, resolved once the first frame is on the canvas
//   kavaroo.summary()   the --summary line of the native program, as a string
//   kavaroo.frame()     the frames run so far
//   kavaroo.finished()  whether the page stopped stepping (frames=N reached, or the game ended)
//   kavaroo.paused()    whether the player paused the game (P; any key or touch resumes)
//   kavaroo.stored()    a promise, resolved once everything the game wrote so far is in IndexedDB,
//                       rejected with the reason when the copy that should hold it failed
//   kavaroo.step(n)     runs n frames at once (the benchmark)
//   kavaroo.toPage(x, y)  a point in design units to CSS pixels of the page
//   kavaroo.sound()     the sound's state: {context: the audio context's state or 'none', music:
//                       the music's file or null, effects: how many effects started so far}
//   kavaroo.notice()    the notice the game shows now (what a share or rate said), or ''
//   kavaroo.firstFrameMs  milliseconds from the start of the page's load to the first frame
//   kavaroo.build       which game the page loaded: 'simd' or 'plain'
//   kavaroo.renderer    what draws: 'webgl2', 'webgl1' or 'software' (renderer.js)
//   kavaroo.drawn()     the frames drawn so far that showed something new
//   kavaroo.lost()      whether WebGL's context is lost (the game stands still meanwhile)
//   kavaroo.picture()   the screen as it is now, whichever renderer draws: {width, height,
//                       data (RGBA rows from the top)}, or null
//   kavaroo.frameTimes  milliseconds of each of the last drawn frames (steps, drawing and the
//                       copy to the canvas), for the benchmark
//   kavaroo.presentTimes  milliseconds of the copy to the canvas alone, for the same frames
//   kavaroo.release()   a promise of the name of the release the service worker serves, or null
//   kavaroo.message()   what the line at the foot of the page says ('' when hidden)
//   kavaroo.boardLines()  what the online boards screen shows, a line a row ([] when closed)
//   kavaroo.server      the leaderboard server's origin the page plays with, '' offline
//   kavaroo.request(method, path, body)  a request through the game's transport to that
//                       server, as the game sends its own: a promise of {status, headers
//                       (lower-case names), body, error (why, with status 0)}
// The address takes the program's options by name (address.js).
import { Closed } from './closed.js';
import { FrameLoop } from './frame_loop.js';
import { buzzFor } from './haptics.js';
import { Input } from './input.js';
import { Lifecycle } from './lifecycle.js';
import * as message from './message.js';
import { Phone } from './phone.js';
import { Server } from './server.js';
import { Session } from './session.js';
import { share } from './sharing.js';
import { chooseBuild } from './simd.js';
import { Sizing } from './sizing.js';
import { Sound } from './sound.js';
import { start } from './start.js';
import { Storage } from './storage.js';
import { Tabs } from './tabs.js';
import { Updates } from './updates.js';
import { watchDroppedRuns } from './watching.js';

const canvas = document.getElementById('screen');
const build = chooseBuild();
const session = new Session();
const server = new Server(session);
const sound = new Sound();
const storage = new Storage();
const sizing = new Sizing(canvas);
const frames = new FrameLoop(canvas, session, storage);
const input = new Input(canvas, session, sizing, sound);
input.install();
const lifecycle = new Lifecycle(session, storage, sizing, frames);
lifecycle.install();
const closed = new Closed(document.getElementById('closed'), document.getElementById('play-again'), () => input.leave());
sound.onEffect = buzzFor;
new Phone({ session, storage, sound, lifecycle, input });
const updates = new Updates(session, storage);
watchDroppedRuns();

window.kavaroo = {
  ready: frames.firstFrame,
  build: build.build,
  get renderer() { return frames.renderer; },
  drawn: () => frames.drawnFrames,
  lost: () => (session.api ? session.api.outputLost() === 1 : false),
  picture: () => frames.picture(),
  get firstFrameMs() { return frames.firstFrameMs; },
  frameTimes: frames.frameTimes,
  presentTimes: frames.presentTimes,
  summary: () => session.summary(),
  frame: () => (session.api ? session.api.frames() : 0),
  finished: () => (session.api ? session.api.finished() === 1 : false),
  paused: () => (session.api ? session.api.paused() === 1 : false),
  stored: () => storage.stored(),
  step: (n) => frames.step(n),
  toPage: (x, y) => sizing.toPage(session.api.designToCanvas(x, y, 0), session.api.designToCanvas(x, y, 1)),
  sound: () => sound.state(),
  notice: () => session.notice(),
  release: () => updates.release(),
  message: () => message.text(),
  boardLines: () => (session.api ? session.text(session.api.boardLines()).split('\n').filter((l) => l) : []),
  get server() { return server.origin; },
  request: (method, path, body) => server.request(method, path, body),
};

start({ build, session, sound, share, storage, sizing, frames, closed, server, tabs: new Tabs() }).catch((e) => session.fail(message.reason(e)));
updates.register();
