// The service worker: keeps the game playable without a network. scripts/web-site.mjs puts the
// build's table before this code: self.kestBuild = { version, precache } (precache: the page, the
// manifest and every content-hashed file of this build).
//   - install: all of this build's files go into the cache "kest-paint-<version>" (the page
//     registers the worker only after the game has started, so these requests come from the
//     browser's HTTP cache rather than the network); the new worker takes over at once;
//   - activate: the caches of other builds are deleted;
//   - the page: from the network when it answers (a new deploy is seen on the next visit), else
//     from the cache; everything else: from the cache, else from the network.
// A new deploy changes the version and so this file's bytes, which is what makes the browser
// install the new worker when it next loads the page.
"use strict";

const cacheName = "kest-paint-" + self.kestBuild.version;
const pageUrl = new URL("kest-paint.html", self.registration.scope).href;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(self.kestBuild.precache))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith("kest-paint-") && name !== cacheName)
                                      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

async function fromNetworkElseCache(request) {
  try {
    return await fetch(request);
  } catch (error) {
    const cached = await caches.match(pageUrl, { cacheName });
    if (cached) return cached;
    throw error;
  }
}

async function fromCacheElseNetwork(request) {
  const cached = await caches.match(request, { cacheName });
  return cached || fetch(request);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === "navigate" ? fromNetworkElseCache(request) : fromCacheElseNetwork(request));
});
