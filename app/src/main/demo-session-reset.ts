import { decodeJwtPayload, sessionTokensFromFragment, type SessionTokens } from "@tulpor/utils";

/** Keys under which this and older versions of the authentication client kept a session. */
const SESSION_KEY = "tulpor.auth";
const LEGACY_SESSION_KEY = "supabase.auth.token";
const LEGACY_SESSION_PREFIX = "sb-";

export interface DemoResetEnv {
  location: Pick<Location, "hash" | "search" | "pathname">;
  history: Pick<History, "replaceState" | "state">;
  storage: Storage;
  /** Mail domain of demo users (build-time setting); empty when the build has none. */
  demoMailDomain: string;
  /** Sets the authentication client's session; throws when that fails. */
  setSession(tokens: SessionTokens): Promise<void>;
}

function isDemo(env: DemoResetEnv, accessToken: string): boolean {
  if (new URLSearchParams(env.location.search).get("demo") === "1") return true;
  const email = decodeJwtPayload(accessToken)?.email;
  return env.demoMailDomain !== "" && typeof email === "string" && email.endsWith(`@${env.demoMailDomain}`);
}

/**
 * Removes stored sessions directly. A regular sign-out would broadcast a signed-out event and
 * send the user to /login before the demo session is set.
 */
function removeStoredSessions(storage: Storage): void {
  try {
    storage.removeItem(SESSION_KEY);
    for (let index = storage.length - 1; index >= 0; index -= 1) {
      const key = storage.key(index);
      if (key !== null && (key.startsWith(LEGACY_SESSION_PREFIX) || key === LEGACY_SESSION_KEY)) {
        storage.removeItem(key);
      }
    }
  } catch {
    // Storage may be unavailable; the new session replaces the old one anyway.
  }
}

/**
 * A demo link lands with the demo user's tokens in the fragment while the browser may still hold
 * another user's session. The demo is recognised from `demo=1` or from the token's e-mail; then
 * the old session is dropped, the demo session set and the tokens removed from the address.
 * Any other fragment is left to the authentication client. Never throws.
 */
export async function maybeResetSessionForDemo(env: DemoResetEnv): Promise<void> {
  const { hash } = env.location;
  if (!hash.includes("access_token=")) return;
  const tokens = sessionTokensFromFragment(hash);
  if (!tokens) return;
  if (!isDemo(env, tokens.accessToken)) return;

  removeStoredSessions(env.storage);
  try {
    await env.setSession(tokens);
    env.history.replaceState(env.history.state, "", `${env.location.pathname}?demo=1`);
  } catch {
    console.warn("[demo] session bootstrap failed");
  }
}
