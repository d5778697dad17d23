// Older builds registered a service worker at this address. The interface no longer uses one:
// start-up unregisters every registration. Should a browser still update an old registration,
// this worker clears the caches it left behind and removes itself.
self.addEventListener("install", () => {
  self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    (async () => {
      const names = await caches.keys();
      await Promise.all(names.map((name) => caches.delete(name)));
      await self.registration.unregister();
    })(),
  );
});
