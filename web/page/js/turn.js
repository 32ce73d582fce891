// A phone held upright: the game is made for landscape, so a screen over it asks the player to
// turn the phone, and the game is away meanwhile (a run comes back paused). Where the browser
// allows it (in full screen, or installed and opened from the home screen) the page locks
// landscape, and the question does not come up.
const kPortraitPhone = '(orientation: portrait) and (pointer: coarse)';

export class Turn {
  constructor(box) {
    this.box = box;
    this.query = window.matchMedia ? window.matchMedia(kPortraitPhone) : null;
    this.onChange = () => {};
    if (this.query) this.query.addEventListener('change', () => this.update());
    document.addEventListener('fullscreenchange', () => this.lock());
    this.update();
  }

  get shown() {
    return !this.box.hidden;
  }

  update() {
    const upright = !!(this.query && this.query.matches);
    if (upright === this.shown) return;
    this.box.hidden = !upright;
    this.onChange(upright);
  }

  // Browsers allow the lock only in full screen or in an installed page; elsewhere, and on a
  // desktop, it is refused, and the turn screen is what the player sees.
  lock() {
    const standalone = window.matchMedia && window.matchMedia('(display-mode: fullscreen), (display-mode: standalone)').matches;
    if (!document.fullscreenElement && !standalone) return;
    if (!screen.orientation || !screen.orientation.lock) return;
    screen.orientation.lock('landscape').catch((e) => console.info('kavaroo: no landscape lock: ' + (e && e.message ? e.message : e)));
  }
}
