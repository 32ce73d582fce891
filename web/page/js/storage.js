// Storage: the data folder in IndexedDB. The game writes its settings and its Play Games file
// into /data (the browser's memory); each change seen after a frame is copied into IndexedDB,
// and stored() waits for that copy.
export class Storage {
  constructor() {
    this.fs = null;
    this.seen = '';      // the data folder's files as of the last look: name, size, time
    this.changes = 0;    // changes seen so far
    this.durable = 0;    // changes known to be in IndexedDB
    this.syncing = false;
    this.waiters = [];   // {upTo, resolve, reject}
    this.failed = null;
  }

  signature() {
    const parts = [];
    const walk = (dir) => {
      for (const name of this.fs.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const st = this.fs.stat(path);
        if (this.fs.isDir(st.mode)) walk(path);
        else parts.push(path + ':' + st.size + ':' + st.mtime.getTime());
      }
    };
    walk('/data');
    return parts.join('|');
  }

  // The data folder comes back from IndexedDB before the game reads its settings.
  async open(game, api) {
    this.fs = game.FS;
    await new Promise((resolve, reject) => {
      game.kavarooMounted = (err) => (err ? reject(new Error('IndexedDB cannot be read: ' + err)) : resolve());
      api.mountData();
    });
    this.seen = this.signature();
  }

  look() {
    if (!this.fs) return;
    const now = this.signature();
    if (now !== this.seen) {
      this.seen = now;
      this.changes++;
      this.sync();
    }
  }

  sync() {
    if (this.syncing) return;
    this.syncing = true;
    const upTo = this.changes;
    this.fs.syncfs(false, (err) => {
      this.syncing = false;
      if (err) {
        this.failed = err;
        for (const w of this.waiters.splice(0)) w.reject(new Error('IndexedDB write failed: ' + err));
        return;
      }
      this.durable = upTo;
      this.waiters = this.waiters.filter((w) => (w.upTo <= upTo ? (w.resolve(), false) : true));
      if (this.changes > upTo) this.sync();
    });
  }

  stored() {
    this.look();
    if (this.durable >= this.changes) return Promise.resolve();
    return new Promise((resolve, reject) => this.waiters.push({ upTo: this.changes, resolve, reject }));
  }
}
