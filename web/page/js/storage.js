// Storage: the data folder in IndexedDB. The game writes its settings and its Play Games file
// into /data (the browser's memory). Before it starts, the folder comes back from IndexedDB;
// each change seen after a frame is copied there whole, as one record, and stored() waits for
// that copy. The record carries a version, one more at every write, and a write that finds a
// newer version stored than the one this page read is refused: an older copy never replaces a
// newer one (one tab plays at a time, tabs.js; this holds where the browser cannot tell).
//
// A copy that fails is told to the game (PROGRESS NOT SAVED with the reason, "saved":false in
// the summary), rejects the stored() calls waiting for it, and is tried again, after a pause
// and at the next change, until one goes through: the folder in memory holds everything
// earned meanwhile. Without IndexedDB the game plays, says so, and keeps nothing.

const kDatabase = 'kavaroo';
const kStore = 'folder';
const kRecord = 'data';
const kFolder = '/data';
// What an earlier page kept (the file system's own IndexedDB copy of /data), read once.
const kOldDatabase = '/data';
const kOldStore = 'FILE_DATA';
const kRetrySeconds = [1, 2, 4, 8];
const kWatchSeconds = 3;

// The player's words for a failure, as the desktop's for a disk's.
function problemOf(error) {
  const name = error && error.name;
  if (name === 'QuotaExceededError') return 'STORAGE FULL';
  if (name === 'VersionError' || name === 'OlderCopy') return 'NEWER TOTALS IN ANOTHER TAB';
  if (name === 'NoIndexedDB') return 'BROWSER KEEPS NO DATA';
  return 'STORAGE GONE';
}

function describe(error) {
  return (error && error.name ? error.name + ': ' : '') + (error && error.message ? error.message : String(error));
}

function request(req) {
  return new Promise((resolve, reject) => {
    req.onsuccess = () => resolve(req.result);
    req.onerror = () => reject(req.error);
  });
}

// The database with its store; one found without it (made by something else) is upgraded.
async function openDatabase() {
  if (typeof indexedDB === 'undefined' || !indexedDB) {
    const e = new Error('this browser gives the page no IndexedDB');
    e.name = 'NoIndexedDB';
    throw e;
  }
  const db = await openVersion(undefined);
  if (db.objectStoreNames.contains(kStore)) return db;
  const version = db.version + 1;
  db.close();
  return openVersion(version);
}

function openVersion(version) {
  return new Promise((resolve, reject) => {
    let req;
    try {
      req = version === undefined ? indexedDB.open(kDatabase) : indexedDB.open(kDatabase, version);
    } catch (e) {
      reject(e);
      return;
    }
    req.onupgradeneeded = () => {
      if (!req.result.objectStoreNames.contains(kStore)) req.result.createObjectStore(kStore);
    };
    // Blocked by an old connection elsewhere: this try fails (the next one opens again), and
    // the connection it would still get is let go.
    let blocked = false;
    req.onsuccess = () => (blocked ? req.result.close() : resolve(req.result));
    req.onerror = () => reject(req.error);
    req.onblocked = () => {
      blocked = true;
      reject(new Error('IndexedDB is held by an old connection of another page'));
    };
  });
}

// The files an earlier page kept, path below /data -> bytes; empty when there are none.
async function oldFiles() {
  if (!indexedDB.databases) return {};
  const names = (await indexedDB.databases()).map((d) => d.name);
  if (!names.includes(kOldDatabase)) return {};
  const db = await request(indexedDB.open(kOldDatabase));
  try {
    if (!db.objectStoreNames.contains(kOldStore)) return {};
    const store = db.transaction(kOldStore, 'readonly').objectStore(kOldStore);
    const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
    const files = {};
    keys.forEach((key, i) => {
      const v = values[i];
      if (typeof key === 'string' && key.startsWith(kFolder + '/') && v && v.contents) {
        files[key.slice(kFolder.length + 1)] = new Uint8Array(v.contents);
      }
    });
    return files;
  } finally {
    db.close();
  }
}

export class Storage {
  constructor() {
    this.fs = null;
    this.db = null;
    this.unavailable = null;  // why nothing is kept (no IndexedDB), or null
    this.version = 0;        // the version of the record this page read or wrote last
    this.seen = '';          // the data folder's files as of the last look: name, size, time
    this.changes = 0;        // changes seen so far
    this.durable = 0;        // changes known to be in IndexedDB
    this.writing = false;
    this.waiters = [];       // {upTo, resolve, reject}
    this.problem = '';       // what the game was told
    this.failure = null;     // the last failed copy's error, until one goes through
    this.retries = 0;
    this.retryTimer = 0;
    this.closed = false;
    this.onProblem = () => {};  // (problem, detail): the game and the page are told
  }

  // Brings the data folder back into /data before the game reads its settings.
  async open(fs) {
    this.fs = fs;
    fs.mkdir(kFolder);
    try {
      this.db = await this.connect();
      const tx = this.db.transaction(kStore, 'readonly');
      let record = await request(tx.objectStore(kStore).get(kRecord));
      if (!record) {
        const files = await oldFiles();
        if (Object.keys(files).length) record = { version: 0, files };
      }
      if (record) {
        this.version = record.version;
        for (const [name, bytes] of Object.entries(record.files)) {
          // A file of a folder inside the data folder (the runs waiting for the server) comes
          // back into its folder.
          const parts = name.split('/');
          for (let i = 1; i < parts.length; i++) {
            const dir = kFolder + '/' + parts.slice(0, i).join('/');
            if (!fs.analyzePath(dir).exists) fs.mkdir(dir);
          }
          fs.writeFile(kFolder + '/' + name, bytes);
        }
      }
    } catch (e) {
      if (this.db) this.db.close();
      this.db = null;
      this.unavailable = e;
      this.tell(e);
    }
    this.seen = this.signature();
    if (!this.unavailable) this.watch(kWatchSeconds);
  }

  // Cleared site data leaves the page none the wiser (no event tells it): a look now and then
  // that the stored record is still this page's finds it gone and copies the folder again.
  watch(seconds) {
    setInterval(async () => {
      if (this.writing || this.closed || this.unavailable || this.durable < this.changes) return;
      try {
        if (!this.db) this.db = await this.connect();
        const record = await request(this.db.transaction(kStore, 'readonly').objectStore(kStore).get(kRecord));
        if (record && record.version >= this.version) return;
      } catch (e) {
        this.db = null;
      }
      this.changes++;
      this.write();
    }, seconds * 1000);
  }

  async connect() {
    const db = await openDatabase();
    // Cleared site data, or the browser took the database away: the folder is copied whole
    // into a new one at once (and at each try after).
    const lost = () => {
      if (this.db !== db) return;
      this.db = null;
      this.changes++;
      this.write();
    };
    db.onclose = lost;
    db.onversionchange = () => {
      db.close();
      lost();
    };
    return db;
  }

  // The folder's files: name, size and time of each, to see a change cheaply.
  signature() {
    const parts = [];
    for (const [name, st] of this.entries()) parts.push(name + ':' + st.size + ':' + st.mtime.getTime());
    return parts.join('|');
  }

  entries() {
    const out = [];
    const walk = (dir, prefix) => {
      for (const name of this.fs.readdir(dir)) {
        if (name === '.' || name === '..') continue;
        const path = dir + '/' + name;
        const st = this.fs.stat(path);
        if (this.fs.isDir(st.mode)) walk(path, prefix + name + '/');
        else out.push([prefix + name, st]);
      }
    };
    walk(kFolder, '');
    return out;
  }

  look() {
    if (!this.fs) return;
    const now = this.signature();
    if (now !== this.seen) {
      this.seen = now;
      this.changes++;
      this.write();
    }
  }

  // This tab stops playing (another took over): no more copies from it.
  close() {
    this.closed = true;
    clearTimeout(this.retryTimer);
    if (this.db) this.db.close();
    this.db = null;
  }

  write() {
    if (this.writing || this.unavailable || this.closed) return;
    clearTimeout(this.retryTimer);
    this.writing = true;
    const upTo = this.changes;
    this.copy().then(() => {
      this.writing = false;
      this.durable = upTo;
      this.retries = 0;
      if (this.failure) {
        this.failure = null;
        this.tell(null);
      }
      this.waiters = this.waiters.filter((w) => (w.upTo <= upTo ? (w.resolve(), false) : true));
      if (this.changes > upTo) this.write();
    }, (e) => {
      this.writing = false;
      this.failure = e;
      this.tell(e);
      for (const w of this.waiters.splice(0)) w.reject(this.rejection());
      // A newer copy of another tab's is not to be written over: no more tries.
      if (e.name === 'OlderCopy') return;
      const seconds = kRetrySeconds[Math.min(this.retries++, kRetrySeconds.length - 1)];
      this.retryTimer = setTimeout(() => this.write(), seconds * 1000);
    });
  }

  // One copy of the whole folder, as one record, in one transaction that first reads the
  // stored version: settled when the transaction completes or fails.
  async copy() {
    if (!this.db) this.db = await this.connect();
    const files = {};
    for (const [name] of this.entries()) files[name] = this.fs.readFile(kFolder + '/' + name);
    const base = this.version;
    await new Promise((resolve, reject) => {
      let tx;
      try {
        tx = this.db.transaction(kStore, 'readwrite', { durability: 'strict' });
      } catch (e) {
        this.db = null;  // closed under us: the next try opens it again
        reject(e);
        return;
      }
      const store = tx.objectStore(kStore);
      const get = store.get(kRecord);
      get.onsuccess = () => {
        const stored = get.result;
        if (stored && stored.version > base) {
          const e = new Error(`IndexedDB holds version ${stored.version} of the totals, newer than this tab's ${base}`);
          e.name = 'OlderCopy';
          tx.kavarooError = e;
          tx.abort();
          return;
        }
        store.put({ version: base + 1, files }, kRecord);
      };
      tx.oncomplete = () => {
        this.version = base + 1;
        resolve();
      };
      tx.onabort = () => reject(tx.kavarooError || tx.error || new Error('the IndexedDB write was aborted'));
      tx.onerror = (event) => event.preventDefault();  // onabort follows, with the reason
    });
  }

  rejection() {
    const e = this.unavailable || this.failure;
    return new Error(`progress not saved: ${problemOf(e)} (${describe(e)})`);
  }

  tell(error) {
    const problem = error ? problemOf(error) : '';
    if (problem === this.problem) return;
    this.problem = problem;
    this.onProblem(problem, error ? describe(error) : '');
  }

  // Resolved once everything the game wrote so far is in IndexedDB; rejected with the reason
  // when the copy that should hold it fails (it is tried again all the same).
  stored() {
    this.look();
    if (this.unavailable) return Promise.reject(this.rejection());
    if (this.durable >= this.changes) return Promise.resolve();
    return new Promise((resolve, reject) => this.waiters.push({ upTo: this.changes, resolve, reject }));
  }
}
