// Input: the player's fingers, mouse and keys to the game, the full screen switch, and a
// phone's back gesture as the back key.
import { Key } from './generated/keys.js';
import * as message from './message.js';

// The browser's names of the keys of the table (shell/controls.h); the numbers are the game's.
const kKeysByName = {
  ArrowRight: 'Right', ' ': 'Space', Spacebar: 'Space', ArrowUp: 'Up', ArrowDown: 'Down', Enter: 'Enter',
  h: 'H', H: 'H', r: 'R', R: 'R', Escape: 'Escape', Backspace: 'Backspace', GoBack: 'Back', BrowserBack: 'Back',
  p: 'P', P: 'P', Pause: 'P',
};
const kKeys = Object.fromEntries(Object.entries(kKeysByName).map(([browserName, name]) => {
  if (!(name in Key)) throw new Error(`the game's key table has no key ${name}`);
  return [browserName, Key[name]];
}));

const kDown = 0, kMove = 1, kUp = 2, kCancel = 3;  // the game's pointer kinds (kavaroo_pointer)

export class Input {
  constructor(canvas, session, sizing, sound) {
    this.canvas = canvas;
    this.session = session;
    this.sizing = sizing;
    this.sound = sound;
    this.resumingKeys = new Set();   // codes of keys outside the table that resumed the game
    this.backTrap = false;
    this.entriesAtLoad = history.length;
    this.onActivated = () => {};  // a touch or key of the player's (the landscape lock)
  }

  install() {
    const canvas = this.canvas;
    canvas.addEventListener('pointerdown', (e) => {
      this.userActivated();
      if (e.pointerType === 'mouse') canvas.setPointerCapture(e.pointerId);
      this.pointer(kDown, e);
    });
    canvas.addEventListener('pointermove', (e) => this.pointer(kMove, e));
    canvas.addEventListener('pointerup', (e) => this.pointer(kUp, e));
    canvas.addEventListener('pointercancel', (e) => this.pointer(kCancel, e));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    window.addEventListener('keydown', (e) => this.keyEvent(true, e));
    window.addEventListener('keyup', (e) => this.keyEvent(false, e));
    window.addEventListener('popstate', () => this.backGesture());
  }

  // The game makes touches of the pointers: the mouse's left button is touch 0, each finger a
  // touch of its own, as on the desktop.
  pointer(kind, e) {
    const session = this.session;
    if (!session.live) return;
    const [x, y] = this.sizing.toCanvas(e.clientX, e.clientY);
    if (session.check(session.api.pointer(kind, e.pointerId, e.pointerType === 'mouse' ? 1 : 0, e.button, x, y)) === 1) e.preventDefault();
  }

  keyEvent(down, e) {
    if (e.key === 'F11' || (e.key === 'Enter' && e.altKey)) {
      if (down && !e.repeat) toggleFullScreen();
      e.preventDefault();
      return;
    }
    const session = this.session;
    let key = kKeys[e.key];
    if (key === undefined && session.live) {
      // Any key resumes a paused game, as on the desktop, one outside the table too (as
      // Key.Other, whose release then goes with it).
      if (down && session.api.paused()) this.resumingKeys.add(e.code);
      if (this.resumingKeys.has(e.code)) key = Key.Other;
      if (!down) this.resumingKeys.delete(e.code);
    }
    if (key === undefined || !session.live) return;
    e.preventDefault();  // no page scroll on Space, no navigation on Backspace
    if (down && e.repeat) return;
    if (down) this.userActivated();
    session.check(session.api.key(key, down ? 1 : 0, e.altKey ? 1 : 0));
  }

  // A phone's back gesture: the page keeps one history entry of its own above the page, so the
  // gesture comes back here as popstate; it is the back key, and the entry is put back (when
  // the key closed the game, leave() takes both away).
  // Browsers let a page add such an entry only after the player touched it.
  userActivated() {
    this.sound.unlock();
    this.sound.revive();
    this.onActivated();
    if (!this.backTrap && history.pushState) {
      this.backTrap = true;
      history.pushState({ kavarooBack: true }, '');
    }
  }

  backGesture() {
    const session = this.session;
    if (!this.backTrap || !session.live) return;
    history.pushState({ kavarooBack: true }, '');
    if (session.check(session.api.key(Key.Back, 1, 0)) < 0) return;
    session.check(session.api.key(Key.Back, 0, 0));
  }

  // The game closed: the page's own entry goes and the browser goes back, as its back would.
  // False where nothing is behind the page (history.length counts the page's own entries).
  leave() {
    if (this.entriesAtLoad <= 1) return false;
    const own = this.backTrap ? 1 : 0;
    this.backTrap = false;
    history.go(-1 - own);
    return true;
  }
}

function toggleFullScreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen().catch((e) => message.show('Kavaroo cannot leave full screen: ' + message.reason(e), { seconds: 4 }));
    return;
  }
  const el = document.documentElement;
  if (!el.requestFullscreen) {
    message.show('This browser has no full screen for pages.', { seconds: 4 });
    return;
  }
  // In full screen the page locks landscape (turn.js).
  el.requestFullscreen({ navigationUI: 'hide' }).catch((e) => message.show('Kavaroo cannot go full screen: ' + message.reason(e), { seconds: 4 }));
}
