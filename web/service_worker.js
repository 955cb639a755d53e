'use strict';
// Keeps the page's files, so that once loaded the page starts without the
// network: each request goes to the network first (an update is seen at
// once) and is answered from the kept copy when the network fails.
const CACHE = 'quandometrix';
// Both builds of the program are kept: the page runs the one the browser can
// (page.js), and an update of the browser can change which while it is offline.
const PAGE_FILES = ['./', 'index.html', 'page.js', 'design_storage.js', 'quandometrix.js', 'quandometrix.wasm',
                    'quandometrix-jspi.js', 'quandometrix-jspi.wasm', 'guide.html', 'manifest.webmanifest', 'icon.svg'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(PAGE_FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    let response;
    try {
      response = await fetch(request);
    } catch (error) {
      const kept = await caches.match(request, {ignoreSearch: true});
      if (kept) return kept;
      throw error;
    }
    // The copy is kept beside the answer: a copy that cannot be kept (a full
    // disk) never costs the page the file it asked for.
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(CACHE).then((cache) => cache.put(request, copy)).catch(() => {}));
    }
    return response;
  })());
});
