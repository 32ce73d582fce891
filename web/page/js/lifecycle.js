// The tab's lifecycle: a hidden tab is the app in the background (no frames, no sound), and it
// may never come back, so what the game stored goes to IndexedDB now. A phone held upright is
// away the same way (turn.js), and the page that loses the focus pauses a run. A resize of the
// page is a new screen size for the game.
export class Lifecycle {
  constructor(session, storage, sizing, frames) {
    this.session = session;
    this.storage = storage;
    this.sizing = sizing;
    this.frames = frames;
    this.upright = false;  // the turn screen is up
  }

  install() {
    document.addEventListener('visibilitychange', () => {
      if (!this.session.live) return;
      if (!this.away()) return;
      if (document.hidden) this.keepStorage();
    });
    window.addEventListener('pagehide', () => this.keepStorage());
    window.addEventListener('blur', () => {
      if (this.session.live) this.session.check(this.session.api.blur());
    });
    // The observer sees the canvas change size where it can; the window's resize is for the
    // rest (and for a ratio change, which moves no CSS size).
    this.sizing.onResize = () => this.resized();
    window.addEventListener('resize', () => this.resized());
  }

  setUpright(upright) {
    this.upright = upright;
    this.away();
  }

  // Tells the game whether it is away: hidden, or held upright. False on a failure or before
  // the game started.
  away() {
    if (!this.session.live) return false;
    return this.session.check(this.session.api.hidden(document.hidden || this.upright ? 1 : 0)) >= 0;
  }

  keepStorage() {
    if (!this.session.live) return;
    if (this.session.check(this.session.api.flush()) < 0) return;
    this.storage.look();
  }

  resized() {
    if (!this.session.live) return;
    const { w, h } = this.sizing.measure();
    if (this.session.check(this.session.api.resize(w, h)) < 0) return;
    this.frames.present();
  }
}
