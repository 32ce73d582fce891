// Kavaroo offline, one release at a time. The page's build fills in the release: its name and
// every file with its size and SHA-256 digest (web/make_page.py). Installing fetches every file
// around the browser's HTTP cache, checks each against that list, and only when all of them are
// right caches them, under the release's own name; a missing, cut-short or half-uploaded file
// fails the install, and the release in use stays (the browser tries the new one again at the
// next load). The page is served from its release's cache alone, so it never mixes two. A new
// release waits until the page, on the home menu, asks for it (updates.js); the old ones are
// deleted when it takes over.
'use strict';

const kRelease = {{release}};
const kFiles = {{files}};
const kPrefix = 'kavaroo-';
const kCache = kPrefix + kRelease;
const kIndex = 'index.html';

function scopePath() {
  return new URL(self.registration.scope).pathname;
}

async function digestOf(bytes) {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(d, (b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked(name) {
  const want = kFiles[name];
  const response = await fetch(new Request(name, { cache: 'no-store' }));
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  const bytes = await response.arrayBuffer();
  if (bytes.byteLength !== want.size) throw new Error(`${name}: ${bytes.byteLength} bytes, not ${want.size}`);
  if ((await digestOf(bytes)) !== want.sha256) throw new Error(`${name}: not this release's contents`);
  const type = response.headers.get('Content-Type');
  return new Response(bytes, { headers: type ? { 'Content-Type': type } : {} });
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const names = Object.keys(kFiles);
    // All of it fetched and checked before any of it is cached.
    const responses = await Promise.all(names.map(fetchChecked));
    await caches.delete(kCache);  // what an earlier, failed try left
    const cache = await caches.open(kCache);
    try {
      for (let i = 0; i < names.length; i++) await cache.put(names[i], responses[i]);
    } catch (e) {
      await caches.delete(kCache);
      throw e;
    }
    // The first release of this page has nothing to mix with: it takes over at once.
    if (!self.registration.active) await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(kPrefix) && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('message', (event) => {
  if (event.data === 'take-release') self.skipWaiting();
  else if (event.data === 'release?' && event.source) event.source.postMessage({ release: kRelease });
});

// Only the release's own files are answered here: the leaderboard server's requests (another
// origin, or none of the release's names) go to the network untouched and are never cached, so
// a board is always the server's and a run sent offline fails as such and waits for the next try.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== location.origin || !url.pathname.startsWith(scopePath())) return;
  // The address's query is the game's options: every one of them is the same page.
  let name = url.pathname.slice(scopePath().length);
  if (name === '') name = kIndex;
  if (!(name in kFiles)) return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const cached = await cache.match(name);
    return cached || fetch(request);
  })());
});
