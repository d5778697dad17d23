/**
 * Removes what older builds left behind: every service-worker registration and every named
 * cache. Runs on every cold start; errors are swallowed so start-up always goes on.
 */
export async function unregisterLegacyServiceWorkers(): Promise<void> {
  try {
    if ("serviceWorker" in navigator) {
      const registrations = await navigator.serviceWorker.getRegistrations();
      await Promise.all(registrations.map((registration) => registration.unregister()));
    }
  } catch {
    // Nothing to clean, or the browser refused: neither keeps the interface from starting.
  }
  try {
    if (typeof caches !== "undefined") {
      const names = await caches.keys();
      await Promise.all(names.map((name) => caches.delete(name)));
    }
  } catch {
    // Same as above.
  }
}
