// The game once it is loaded: its module, its functions (as the build lists them from
// page_exports.cpp), and whether it stopped on a failure.
import { kExports } from './generated/exports.js';
import * as message from './message.js';

export class Session {
  constructor() {
    this.module = null;
    this.api = null;
    this.stopped = false;  // a failure: no more frames, no more input
    this.running = false;  // the frame loop runs
  }

  attach(module) {
    this.module = module;
    const api = {};
    for (const [name, [symbol, returns, args]] of Object.entries(kExports)) api[name] = module.cwrap(symbol, returns, args);
    this.api = api;
  }

  // Takes input and frames: loaded and not stopped.
  get live() {
    return this.api !== null && !this.stopped;
  }

  text(pointer) {
    return this.module.UTF8ToString(pointer);
  }

  // A tap on the message loads the page again.
  fail(text) {
    this.stopped = true;
    message.show('Kavaroo stopped: ' + text, { tap: () => location.reload() });
  }

  // A call's result, < 0 on a failure that the game explains in kavaroo_error().
  check(result) {
    if (result < 0) this.fail(this.text(this.api.error()));
    return result;
  }

  notice() {
    return this.api ? this.text(this.api.notice()) : '';
  }

  summary() {
    return this.api ? this.text(this.api.summary()) : '';
  }
}
