// The page's service worker: keeps the game and its assets for offline play. The build writes
// the cache's name and the file list (a new build is a new cache; the old one is removed once
// the new one is complete). Everything of the page is served from the cache first; anything
// else goes to the network as usual.
const CACHE = '@CACHE@';
const FILES = @FILES@;
// The game's files as the build wrote them (size and SHA-256): a copy that differs (a broken or
// half-finished deploy) is never kept, and the offline copy stays the last complete one.
const CHECKED = @CHECKED@;

async function check(file, body) {
  const want = CHECKED[file];
  if (!want) return;
  if (body.byteLength !== want.size) {
    throw new Error(file + ': ' + body.byteLength + ' bytes, not ' + want.size);
  }
  if (self.crypto && crypto.subtle) {
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', body));
    const hex = Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
    if (hex !== want.sha256) throw new Error(file + ': its content is not the one of this build');
  }
}

// The browser may refuse one large cache entry while a smaller one fits: an entry can take only
// a share of the cache, which shrinks with the device's free space (about 10 MiB an entry when
// under 2 GB are free). Larger files are therefore kept in parts and put together when served.
const PART_BYTES = 4 * 1024 * 1024;
const PARTS_HEADER = 'X-Dressup-Parts';
const partUrl = (url, index) => url + '?dressup-part=' + index;
const plainUrl = (url) => {
  const u = new URL(url);
  u.search = '';
  u.hash = '';
  return u.href;
};

// The page hands over what it already downloaded and checked on a first visit (the same parts,
// in a cache of this name), so the offline copy costs no second download.
const HANDED = 'dressup-handed';

// The whole file of `url` from `cache` (one entry, or its parts put together), or null.
async function fromCache(cache, url) {
  const hit = await cache.match(url);
  if (!hit) return null;
  const parts = Number(hit.headers.get(PARTS_HEADER) || 0);
  if (!parts) return hit;
  const pieces = await Promise.all(Array.from({ length: parts }, (_, i) => cache.match(partUrl(url, i))));
  if (pieces.some((p) => !p)) return null;
  const blobs = await Promise.all(pieces.map((p) => p.blob()));
  const whole = new Blob(blobs);
  return new Response(whole, { headers: { 'Content-Type': hit.headers.get('Content-Type'), 'Content-Length': String(whole.size) } });
}

// What the page handed over for `file`, if it is exactly this build's file.
async function handed(file, url) {
  if (!CHECKED[file]) return null;
  try {
    const response = await fromCache(await caches.open(HANDED), url);
    if (!response) return null;
    const body = await response.arrayBuffer();
    await check(file, body);
    return { body, type: response.headers.get('Content-Type') };
  } catch (e) {
    return null; // not usable: downloaded as usual
  }
}

async function keep(cache, file) {
  const url = new URL(file, self.location.href).href;
  let got = await handed(file, url);
  if (!got) {
    const response = await fetch(url, { cache: 'no-cache' });
    if (!response.ok) throw new Error(file + ': HTTP ' + response.status);
    got = { body: await response.arrayBuffer(), type: response.headers.get('Content-Type') };
    await check(file, got.body);
  }
  const body = got.body, type = got.type || 'application/octet-stream';
  if (body.byteLength <= PART_BYTES) {
    await cache.put(url, new Response(body, { headers: { 'Content-Type': type } }));
    return;
  }
  const parts = Math.ceil(body.byteLength / PART_BYTES);
  for (let i = 0; i < parts; i++) {
    await cache.put(partUrl(url, i), new Response(body.slice(i * PART_BYTES, (i + 1) * PART_BYTES)));
  }
  // The file's own entry, written last, says how many parts make it.
  await cache.put(url, new Response(null, { headers: { 'Content-Type': type, [PARTS_HEADER]: String(parts) } }));
}

async function serve(cache, request) {
  return (await fromCache(cache, plainUrl(request.url))) || fetch(request);
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(FILES.map((file) => keep(cache, file))))
    .then(() => caches.delete(HANDED))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('dressup-') && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) => serve(cache, request)));
});
