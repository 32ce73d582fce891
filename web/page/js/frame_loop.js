// The frame loop: the game ticks once per animation frame with the page's clock (it steps
// 60 times a second of it, page_app.h) and its picture goes to the canvas straight from the
// wasm memory: the ImageData is a view of it, made again when the picture moves or the memory
// grows (which detaches the old view).
const kKeptTimes = 3600;

export class FrameLoop {
  constructor(canvas, session, storage) {
    this.canvas = canvas;
    this.ctx2d = canvas.getContext('2d', { alpha: false });
    this.session = session;
    this.storage = storage;
    this.image = null;
    this.firstFrameMs = null;
    this.frameTimes = [];    // ms of each drawn frame: steps, drawing and the copy to the canvas
    this.presentTimes = [];  // ms of the copy alone, for the same frames
    this.firstFrame = new Promise((resolve) => { this.firstFrameResolve = resolve; });
    this.onFinished = () => {};
    this.tick = this.tick.bind(this);
  }

  present() {
    const { api, module } = this.session;
    const w = api.width(), h = api.height();
    const ptr = api.pixels();
    if (!ptr) return;
    const canvas = this.canvas;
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
    if (drew === 1) {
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
    requestAnimationFrame(this.tick);
  }

  // Runs n frames at once (the benchmark); the frames run.
  step(n) {
    const ran = this.session.check(this.session.api.step(n));
    this.present();
    this.storage.look();
    return ran;
  }
}
