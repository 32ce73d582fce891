// The screen kept awake while a run plays (the Screen Wake Lock API): a phone held by one thumb
// on the pedal dims and locks otherwise. Let go on pause and on the menus; the browser lets go
// by itself when the tab hides, and the lock is asked for again when the run shows.
export class Wake {
  constructor() {
    this.sentinel = null;
    this.asking = false;
    this.wanted = false;
    this.refused = false;  // asked in vain: not again until the next run
  }

  want(on) {
    this.wanted = on;
    if (!on) this.refused = false;
    if (!navigator.wakeLock) return;
    if (on && !this.sentinel && !this.asking && !this.refused && !document.hidden) {
      this.asking = true;
      navigator.wakeLock.request('screen').then((sentinel) => {
        this.asking = false;
        this.sentinel = sentinel;
        sentinel.addEventListener('release', () => { if (this.sentinel === sentinel) this.sentinel = null; });
        if (!this.wanted) this.letGo();
      }, (e) => {
        // Refused (a battery saver, no permission): the run plays on, the screen may dim.
        this.asking = false;
        this.refused = true;
        console.info('kavaroo: no wake lock: ' + (e && e.message ? e.message : e));
      });
    } else if (!on && this.sentinel) {
      this.letGo();
    }
  }

  letGo() {
    const sentinel = this.sentinel;
    this.sentinel = null;
    if (sentinel) sentinel.release().catch(() => {});
  }
}
