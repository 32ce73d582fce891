// What a phone asks of the page beyond the game: the turn screen while held upright, the
// screen kept awake in a run, the totals asked to be kept, and the sound taken up again after
// an interruption. It looks four times a second, on a timer of its own: a screen that stands
// still asks for no animation frames (frame_loop.js).
import { Keeping } from './keeping.js';
import { Turn } from './turn.js';
import { Wake } from './wake.js';

const kLookMs = 250;

export class Phone {
  constructor({ session, storage, sound, lifecycle, input }) {
    this.session = session;
    this.sound = sound;
    this.turn = new Turn(document.getElementById('turn'));
    this.wake = new Wake();
    this.keeping = new Keeping(session, storage);
    this.started = false;
    this.turn.onChange = (upright) => lifecycle.setUpright(upright);
    lifecycle.setUpright(this.turn.shown);
    this.lifecycle = lifecycle;
    input.onActivated = () => this.turn.lock();
    const revive = () => { if (!document.hidden) sound.revive(); };
    document.addEventListener('visibilitychange', revive);
    window.addEventListener('focus', revive);
    window.addEventListener('pageshow', revive);
    this.timer = setInterval(() => this.look(), kLookMs);
  }

  look() {
    const session = this.session;
    if (session.stopped) {
      this.wake.want(false);
      clearInterval(this.timer);
      return;
    }
    if (session.running && !this.started) {
      // The game started: it hears of a turn screen that was up before it.
      this.started = true;
      if (this.turn.shown) this.lifecycle.away();
    }
    this.wake.want(session.live && session.running && session.api.inRun() === 1);
    this.keeping.look();
  }
}
