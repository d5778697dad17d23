import { BUILD_SETTINGS } from "../lib/build-settings";
import { setupLanguages } from "../lib/i18n";
import { setSessionFromTokens } from "../lib/set-session-from-tokens";
import { isDesktopHost } from "../lib/platform";
import { createQueryClient } from "../lib/query-client";
import { maybeResetSessionForDemo } from "./demo-session-reset";
import { unregisterLegacyServiceWorkers } from "./unregister-legacy-service-workers";

// The authentication client and everything that uses it are loaded only after step 3, so the
// client starts after a demo link has replaced the stored session, never before.

/** Start-up, run once when the entry script is evaluated. */
export async function bootstrap(): Promise<void> {
  // 1. Languages first: the page and its first request use the language chosen last.
  setupLanguages();

  // 2. Stale offline caches of older builds.
  await unregisterLegacyServiceWorkers();

  // 3. A demo link replaces whatever session the browser held.
  await maybeResetSessionForDemo({
    location: window.location,
    history: window.history,
    storage: window.localStorage,
    demoMailDomain: BUILD_SETTINGS.demoMailDomain,
    setSession: setSessionFromTokens,
  });

  // 4. Telemetry: no analytics client is started. Pages send their events with trackEvent
  //    (lib/analytics), which uses an analytics object only when the page has one.

  // 5. The shared cache of server reads.
  const queryClient = createQueryClient();

  // 6. Render.
  const root = document.getElementById("root");
  if (!root) throw new Error('The entry page has no element with the id "root"');
  const { renderApp } = await import("./render-app");
  renderApp(root, queryClient);

  // 7. Desktop only: sign-in links and the update offer, neither awaited.
  if (isDesktopHost()) {
    const [{ router }, { setupDeepLinkAuth }, { checkForUpdates }] = await Promise.all([
      import("../router/router"),
      import("../lib/desktop-auth"),
      import("../lib/desktop-update"),
    ]);
    void setupDeepLinkAuth(() => void router.navigate("/dashboard"));
    void checkForUpdates();
  }
}
