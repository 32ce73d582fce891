// One tab plays with the page's data at a time, as one program does with a data folder. The
// tab that plays holds a Web Lock for as long as it lives: the browser lets it go when the tab
// closes or crashes, so a dead tab never keeps the game from starting (which a flag of our own
// in storage would). A second tab says that the game is open in another tab and offers to play
// here; taking it over asks the other tab, over a BroadcastChannel, to write what it has and
// stop, and the lock then passes to this tab, which reads the data only after that.
// A browser without Web Locks plays in each tab; the versions of the stored record
// (storage.js) still keep an older copy from replacing a newer one.
const kLock = 'kavaroo-data';
const kChannel = 'kavaroo-tabs';

export class Tabs {
  constructor() {
    this.release = null;
    this.onAskedToStop = async () => {};
  }

  // Resolved once this tab plays; `busy()` is called when another tab does, and resolves when
  // the player chose to play here.
  async claim(busy) {
    if (!navigator.locks || typeof BroadcastChannel !== 'function') return;
    const channel = new BroadcastChannel(kChannel);
    const held = new Promise((resolve) => { this.release = resolve; });
    const got = await new Promise((resolve, reject) => {
      navigator.locks.request(kLock, { ifAvailable: true }, (lock) => {
        resolve(lock !== null);
        return lock ? held : undefined;
      }).catch(reject);
    });
    if (!got) {
      await busy();
      const granted = new Promise((resolve, reject) => {
        navigator.locks.request(kLock, () => {
          resolve();
          return held;
        }).catch(reject);
      });
      channel.postMessage({ type: 'stop' });
      await granted;
    }
    channel.onmessage = async (e) => {
      if (!e.data || e.data.type !== 'stop') return;
      channel.onmessage = null;
      try {
        await this.onAskedToStop();
      } finally {
        this.release();
      }
    };
  }
}
