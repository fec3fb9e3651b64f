// The page's service worker, registered where the page is served over https or from localhost:
// it keeps the page's files, so that a page once visited opens and runs with no network. While
// there is a network each file still comes from it, and is kept anew, so a changed page shows
// at its next load.
'use strict';

const Kept = 'dotcloud';
const PageFiles = ['index.html', 'page.css', 'page.js', 'dotcloud.js', 'icon.svg',
                   'dotcloud.webmanifest'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Kept).then((cache) => cache.addAll(PageFiles))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));

// Every address of the page is one file, whatever its parameters (?build=dotcloud87).
function keptAs(request) {
  const url = new URL(request.url);
  url.search = '';
  return request.mode === 'navigate' && url.href.endsWith('/') ? `${url.href}index.html` :
                                                                 url.href;
}

self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(fetch(request).then((response) => {
    if (response.ok) {
      const copy = response.clone();
      event.waitUntil(caches.open(Kept).then((cache) => cache.put(keptAs(request), copy)));
    }
    return response;
  }).catch(() => caches.match(keptAs(request)).then((kept) => kept || Response.error())));
});
