// Kavaroo offline: every file of the page is cached when the worker installs and served from
// the cache first, so a phone that added the page to its home screen plays with no network.
// The page's build fills in the release: its name and every file with its size and digest
// (web/make_page.py); a new build is a new worker, which caches afresh and drops the old cache.
'use strict';

const kRelease = {{release}};
const kFiles = {{files}};
const kCache = 'kavaroo-' + kRelease;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await cache.addAll(['./'].concat(Object.keys(kFiles)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('kavaroo-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    // The address's query is the game's options: every one of them is the same page.
    const cached = await caches.match(event.request, { cacheName: kCache, ignoreSearch: true });
    return cached || fetch(event.request);
  })());
});
