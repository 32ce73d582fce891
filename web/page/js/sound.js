// Sound: Web Audio, unlocked by the first touch or key (before it the browser plays nothing).
// The game's audio backend (web_audio.cpp) calls these through Module.kavarooAudio; the
// sounds' bytes come from the game's file system (the asset pack).

// A sound that does not decode is said once on the console; the game plays on without it.
const warned = new Set();
function warn(path, error) {
  if (warned.has(path)) return;
  warned.add(path);
  console.warn(`kavaroo: the sound ${path} does not play: ${error && error.message ? error.message : error}`);
}

export class Sound {
  constructor() {
    this.context = null;
    this.unlocked = false;
    this.paused = false;
    this.buffers = new Map();  // path -> Promise<AudioBuffer>
    this.effects = new Map();  // id -> source node
    this.nextId = 1;
    this.effectsStarted = 0;
    this.music = null;         // {path, loop, source}
    this.musicGain = null;
    this.volume = 1;
    this.fs = null;            // the game's file system, once it is loaded
    this.onEffect = () => {};  // (path): an effect the game played (haptics.js)
  }

  ensureContext() {
    if (this.context) return this.context;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return null;
    this.context = new Context();
    this.musicGain = this.context.createGain();
    this.musicGain.gain.value = this.volume;
    this.musicGain.connect(this.context.destination);
    return this.context;
  }

  // A phone call, the app switcher or another app's sound leaves the context "interrupted" or
  // "suspended" (or closes it) with no word to the game: on the next touch, key, focus or
  // return to the tab the sound is taken up again, and a context that will not resume is made
  // anew (its buffers belong to it, so they are decoded again; the music starts over).
  revive() {
    if (!this.unlocked || this.paused || !this.context || this.context.state === 'running') return;
    if (this.context.state === 'closed') {
      this.remake();
      return;
    }
    const c = this.context;
    c.resume().then(() => {
      if (c === this.context && c.state !== 'running' && !this.paused) this.remake();
    }, () => {
      if (c === this.context && !this.paused) this.remake();
    });
  }

  remake() {
    const old = this.context;
    this.context = null;
    this.buffers.clear();
    this.effects.clear();
    if (old && old.state !== 'closed') old.close().catch(() => {});
    const c = this.ensureContext();
    if (!c) return;
    c.resume();
    if (this.music) {
      this.music.source = null;
      this.startMusic();
    }
  }

  unlock() {
    if (this.unlocked) return;
    const c = this.ensureContext();
    if (!c) return;
    this.unlocked = true;
    if (!this.paused) c.resume();
    if (this.music && !this.music.source) this.startMusic();
  }

  buffer(path) {
    let b = this.buffers.get(path);
    if (!b) {
      const bytes = this.fs.readFile(path);
      b = this.context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
      this.buffers.set(path, b);
    }
    return b;
  }

  playEffect(path, loop, pitch, pan, gain) {
    this.onEffect(path);
    // Before the first touch the browser plays nothing; an effect then would sound late.
    if (!this.unlocked || this.paused || this.context.state !== 'running') return 0;
    const id = this.nextId++;
    this.buffer(path).then((buffer) => {
      const c = this.context;
      const source = c.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.playbackRate.value = pitch;
      const g = c.createGain();
      g.gain.value = gain;
      let node = source;
      if (pan !== 0 && c.createStereoPanner) {
        const p = c.createStereoPanner();
        p.pan.value = pan;
        node.connect(p);
        node = p;
      }
      node.connect(g);
      g.connect(c.destination);
      this.effects.set(id, source);
      source.onended = () => this.effects.delete(id);
      source.start();
      this.effectsStarted++;
    }).catch((e) => warn(path, e));
    return id;
  }

  stopEffect(id) {
    const s = this.effects.get(id);
    if (s) {
      s.stop();
      this.effects.delete(id);
    }
  }

  playMusic(path, loop) {
    this.stopMusic(false);
    this.music = { path, loop, source: null };
    if (this.unlocked) this.startMusic();
  }

  startMusic() {
    const m = this.music;
    this.buffer(m.path).then((buffer) => {
      if (this.music !== m || m.source) return;
      const source = this.context.createBufferSource();
      source.buffer = buffer;
      source.loop = m.loop;
      source.connect(this.musicGain);
      source.start();
      m.source = source;
    }).catch((e) => warn(m.path, e));
  }

  stopMusic(release) {
    if (this.music && this.music.source) this.music.source.stop();
    if (release && this.music) this.buffers.delete(this.music.path);
    this.music = null;
  }

  setMusicVolume(v) {
    this.volume = v;
    if (this.musicGain) this.musicGain.gain.value = v;
  }

  setPaused(p) {
    this.paused = p;
    if (!this.context || !this.unlocked) return;
    if (p) this.context.suspend();
    else this.revive();
  }

  // What the tests read: the context's state or 'none', the music's file or null, and how
  // many effects started so far.
  state() {
    return {
      context: this.context ? this.context.state : 'none',
      music: this.music ? this.music.path : null,
      effects: this.effectsStarted,
    };
  }
}
