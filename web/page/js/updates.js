// Offline and updates: the service worker (sw.js) keeps one whole release of the page, so that
// a phone that added the page to its home screen plays with no network. A new release, once
// the worker has all of it, is taken into use only on the home menu, never in a run: the page
// writes what the game stored, tells the player, lets the new worker take over and loads again.
import * as message from './message.js';

const kUpdatedNote = 'kavaroo-updated';
const kCheckEveryMs = 10 * 60 * 1000;

export class Updates {
  constructor(session, storage) {
    this.session = session;
    this.storage = storage;
    this.waiting = null;   // a worker holding a new release
    this.applying = false;
  }

  register() {
    if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
    if (sessionStorage.getItem(kUpdatedNote)) {
      sessionStorage.removeItem(kUpdatedNote);
      message.show('Kavaroo is up to date with its new version.', { seconds: 5 });
    }
    // sw.js itself is fetched around the HTTP cache, so that a new release is seen at once.
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' }).then((registration) => {
      if (!registration) return;  // a browser told to keep workers out (tests)
      const watch = (worker) => {
        if (!worker) return;
        const seen = () => {
          if (worker.state === 'installed' && navigator.serviceWorker.controller) this.waiting = worker;
        };
        worker.addEventListener('statechange', seen);
        seen();
      };
      watch(registration.waiting);
      registration.addEventListener('updatefound', () => watch(registration.installing));
      setInterval(() => registration.update().catch((e) => console.info('kavaroo: no update check: ' + message.reason(e))), kCheckEveryMs);
      setInterval(() => this.applyOnHomeMenu(), 500);
    }).catch((e) => {
      message.show('Kavaroo will not play offline here: ' + message.reason(e), { seconds: 6 });
    });
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (this.applying) location.reload();
    });
  }

  onHomeMenu() {
    if (!this.session.live) return false;
    try {
      const s = JSON.parse(this.session.summary());
      return s.scene === 'Homepage' && !this.session.api.paused();
    } catch (e) {
      return false;
    }
  }

  async applyOnHomeMenu() {
    if (!this.waiting || this.applying || this.waiting.state !== 'installed' || !this.onHomeMenu()) return;
    this.applying = true;
    message.show('Kavaroo has a new version: updating…');
    this.session.api.flush();
    await Promise.race([this.storage.stored().catch(() => {}), new Promise((resolve) => setTimeout(resolve, 3000))]);
    sessionStorage.setItem(kUpdatedNote, '1');
    this.waiting.postMessage('take-release');
  }

  // The release the page runs: its worker's name for it, or null without one.
  release() {
    const controller = navigator.serviceWorker && navigator.serviceWorker.controller;
    if (!controller) return Promise.resolve(null);
    return new Promise((resolve) => {
      const heard = (e) => {
        if (!e.data || !('release' in e.data)) return;
        navigator.serviceWorker.removeEventListener('message', heard);
        resolve(e.data.release);
      };
      navigator.serviceWorker.addEventListener('message', heard);
      controller.postMessage('release?');
    });
  }
}
