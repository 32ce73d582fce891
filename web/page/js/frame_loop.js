// The frame loop: the game ticks once per animation frame with the page's clock (it steps
// 60 times a second of it, page_app.h). With WebGL the game has drawn on the canvas itself and
// the browser shows it when the animation frame ends; with the software renderer its picture
// goes to the canvas straight from the wasm memory: the ImageData is a view of it, made again
// when the picture moves or the memory grows (which detaches the old view). A frame like the
// one shown draws nothing, and nothing goes to the canvas.
const kKeptTimes = 3600;
// A screen that stood still for this many animation frames (a menu nobody touches) is ticked
// every kStillMs by a timer instead: the game still steps 60 times a second (a few steps a
// tick), but the browser runs no animation frame of its own for a page that shows nothing new.
// The next frame that draws, or a finger or key, brings the animation frames back.
const kStillTicks = 60;
const kStillMs = 50;

export class FrameLoop {
  constructor(canvas, session, storage) {
    this.canvas = canvas;
    this.ctx2d = null;  // taken only for the software renderer: a canvas has one kind of context
    this.renderer = 'software';  // what draws (renderer.js)
    this.drawnFrames = 0;  // frames that showed something new
    this.session = session;
    this.storage = storage;
    this.image = null;
    this.firstFrameMs = null;
    this.frameTimes = [];    // ms of each drawn frame: steps, drawing and the copy to the canvas
    this.presentTimes = [];  // ms of the copy alone, for the same frames
    this.firstFrame = new Promise((resolve) => { this.firstFrameResolve = resolve; });
    this.onFinished = () => {};
    this.tick = this.tick.bind(this);
    this.stillTicks = 0;
    this.timer = null;  // the still screen's timer, while it ticks
    this.onTimer = () => {
      this.timer = null;
      this.tick(performance.now());
    };
    const wake = () => this.wake();
    for (const kind of ['pointerdown', 'keydown']) window.addEventListener(kind, wake, { capture: true, passive: true });
  }

  present() {
    const { api, module } = this.session;
    const w = api.width(), h = api.height();
    const ptr = api.pixels();
    if (!ptr) return;  // WebGL draws on the canvas itself
    const canvas = this.canvas;
    if (!this.ctx2d) this.ctx2d = canvas.getContext('2d', { alpha: false });
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      this.image = null;
    }
    const buffer = module.HEAPU8.buffer;
    const image = this.image;
    if (!image || image.data.buffer !== buffer || image.data.byteOffset !== ptr || image.width !== w || image.height !== h)
      this.image = new ImageData(new Uint8ClampedArray(buffer, ptr, w * h * 4), w, h);
    this.ctx2d.putImageData(this.image, 0, 0);
  }

  start() {
    this.session.running = true;
    requestAnimationFrame(this.tick);
  }

  // A frame drawn: the first one resolves kavaroo.ready.
  drawn() {
    if (this.firstFrameMs === null) {
      this.firstFrameMs = performance.now();
      this.firstFrameResolve();
    }
  }

  tick(now) {
    const session = this.session;
    if (session.stopped) return;
    const api = session.api;
    const t0 = performance.now();
    const drew = session.check(api.tick(now));
    if (session.stopped) return;
    this.stillTicks = drew === 1 ? 0 : this.stillTicks + 1;
    if (drew === 1) {
      this.drawnFrames++;
      const t1 = performance.now();
      this.present();
      const t2 = performance.now();
      for (const [times, ms] of [[this.frameTimes, t2 - t0], [this.presentTimes, t2 - t1]]) {
        times.push(ms);
        if (times.length > kKeptTimes) times.splice(0, times.length - kKeptTimes);
      }
      this.storage.look();
      this.drawn();
    }
    if (api.finished()) {
      session.running = false;
      this.storage.look();
      // With frames=0 no frame ran: the picture the start drew is the one the page keeps.
      if (this.firstFrameMs === null) this.present();
      this.drawn();
      this.onFinished();
      return;
    }
    if (this.stillTicks >= kStillTicks) this.timer = setTimeout(this.onTimer, kStillMs);
    else requestAnimationFrame(this.tick);
  }

  // Back to animation frames from the still screen's timer (input is coming).
  wake() {
    if (this.timer === null) return;
    clearTimeout(this.timer);
    this.timer = null;
    this.stillTicks = 0;
    requestAnimationFrame(this.tick);
  }

  // The screen as it is now, whichever renderer draws: {width, height, data} with RGBA rows
  // from the top (a copy), or null (no game, a lost WebGL context).
  picture() {
    const { api, module } = this.session;
    if (!api) return null;
    const ptr = api.readFrame();
    if (!ptr) return null;
    const width = api.width(), height = api.height();
    return { width, height, data: module.HEAPU8.slice(ptr, ptr + width * height * 4) };
  }

  // Runs n frames at once (the benchmark); the frames run.
  step(n) {
    const ran = this.session.check(this.session.api.step(n));
    this.present();
    this.storage.look();
    return ran;
  }
}
