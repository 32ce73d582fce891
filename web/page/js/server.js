// The leaderboard server, when the page has one: its address (the build's, web/make_page.py's
// generated/server.js, or the address's ?server=URL, which wins; an empty one plays offline),
// and the browser's side of the game's transport (web/fetch_transport.h): each request the
// game sends is fetched here and its answer handed back by the request's number.
//
// Requests go to the server's origin only, never with the browser's cookies, and around the
// HTTP cache (a board must be fresh); a fetch the browser refuses (no network, an origin the
// server does not allow, a time-out) is answered with status 0 and the browser's reason.
import { AddressError } from './address.js';
import { kBuiltServer } from './generated/server.js';

const kTimeoutMs = 30000;

// The server's origin from `text` ('' for none); an AddressError says what is wrong with it.
export function serverOrigin(text) {
  if (!text) return '';
  let url;
  try {
    url = new URL(text);
  } catch {
    throw new AddressError(`server is no address: '${text}'`);
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') throw new AddressError(`server is an http: or https: address, not '${text}'`);
  if (url.username || url.password) throw new AddressError('server holds a user name or password; the game signs in by itself');
  if (url.pathname !== '/' || url.search || url.hash) throw new AddressError(`server is a server's address alone (http://HOST:PORT), with no path or query: not '${text}'`);
  return url.origin;
}

// The server this page plays with: the address's, else the build's; '' offline.
export function serverOf(search) {
  const asked = new URLSearchParams(search).get('server');
  return serverOrigin(asked === null ? kBuiltServer : asked);
}

function headersOf(lines) {
  const headers = new Headers();
  for (const line of lines.split('\n')) {
    const colon = line.indexOf(':');
    if (colon > 0) headers.append(line.slice(0, colon).trim(), line.slice(colon + 1).trim());
  }
  return headers;
}

function reasonOf(error, timedOut) {
  if (timedOut) return `no answer in ${kTimeoutMs / 1000} s`;
  return (error && error.message) || String(error);
}

export class Server {
  // `session`: the game (session.js). The origin is set at start-up (serverOf), '' offline.
  constructor(session) {
    this.origin = '';
    this.session = session;
    this.asked = new Map();  // the script's own requests (request()) waiting: id -> resolve
    this.nextAsked = 1;
  }

  // Module.kavarooFetch: the game sends request `id`.
  async fetch(id, method, path, headerLines, body) {
    let status = 0, lines = '', bytes = new Uint8Array(0), error = '';
    const abort = new AbortController();
    let timedOut = false;
    const timer = setTimeout(() => { timedOut = true; abort.abort(); }, kTimeoutMs);
    try {
      const url = new URL(path, this.origin);
      if (url.origin !== this.origin) throw new Error(`'${path}' is not on the server`);
      const response = await fetch(url, {
        method,
        headers: headersOf(headerLines),
        body: body.length ? body : undefined,
        cache: 'no-store',
        credentials: 'omit',
        redirect: 'error',
        signal: abort.signal,
      });
      bytes = new Uint8Array(await response.arrayBuffer());
      status = response.status;
      lines = Array.from(response.headers, ([name, value]) => `${name}: ${value}`).join('\n');
    } catch (e) {
      status = 0;
      lines = '';
      bytes = new Uint8Array(0);
      error = reasonOf(e, timedOut);
    } finally {
      clearTimeout(timer);
    }
    this.answer(id, status, lines, bytes, error);
  }

  answer(id, status, lines, bytes, error) {
    const { api, module } = this.session;
    const room = api.answerBuffer(bytes.length);
    // Read the heap after the call: making room may have grown the memory.
    module.HEAPU8.set(bytes, room);
    this.session.check(api.fetchAnswer(id, status, lines, error));
  }

  // A request through the game's own transport, as the game's online parts send it (tests):
  // a promise of {status, headers, body, error}.
  request(method, path, body = '') {
    const id = this.nextAsked++;
    return new Promise((resolve, reject) => {
      this.asked.set(id, resolve);
      if (!this.session.api.request(id, method, path, body)) {
        this.asked.delete(id);
        reject(new Error('the page has no server'));
      }
    });
  }

  // Module.kavarooAnswered: a request of request() was answered.
  answered(id, status, lines, body, error) {
    const resolve = this.asked.get(id);
    if (!resolve) return;
    this.asked.delete(id);
    const headers = {};
    for (const line of lines.split('\n')) {
      const colon = line.indexOf(':');
      if (colon > 0) headers[line.slice(0, colon)] = line.slice(colon + 2);
    }
    resolve({ status, headers, body, error });
  }
}
