import type { SupabaseClient } from "@supabase/supabase-js";

/** Where the desktop program's Google sign-in returns: the program's own link scheme. */
export const DESKTOP_AUTH_CALLBACK = "tulpor://auth-callback";

/** Offline access and the account chooser, on both variants. */
const GOOGLE_QUERY = { access_type: "offline", prompt: "select_account" } as const;

export interface GoogleSignInDeps {
  auth: Pick<SupabaseClient["auth"], "signInWithOAuth">;
  /** Inside the desktop program the consent page opens in the system browser. */
  desktop: boolean;
  /** Opens an address in the system browser (desktop only). */
  openUrl: (url: string) => Promise<unknown>;
  /** The page's origin; a browser sign-in comes back to its dashboard. */
  origin: string;
  /** The interface's language: the sign-in service writes the callback's page and errors in it. */
  language: string;
}

/**
 * How a start ended. "waiting": the consent page is open (desktop) or the page is leaving for it
 * (browser) — the tokens come back by themselves. "failed" with the service's message, "no-url"
 * when the service gave neither a URL nor a message, "browser-failed" when the system browser
 * could not be opened.
 */
export type GoogleSignInOutcome =
  | { kind: "waiting" }
  | { kind: "failed"; message: string }
  | { kind: "no-url" }
  | { kind: "browser-failed" };

/** Starts Google sign-in the way the running program needs it. Never throws. */
export async function startGoogleSignIn({ auth, desktop, openUrl, origin, language }: GoogleSignInDeps): Promise<GoogleSignInOutcome> {
  try {
    if (!desktop) {
      const { error } = await auth.signInWithOAuth({
        provider: "google",
        options: { redirectTo: `${origin}/dashboard`, queryParams: { ...GOOGLE_QUERY, lang: language } },
      });
      return error ? { kind: "failed", message: error.message } : { kind: "waiting" };
    }
    const { data, error } = await auth.signInWithOAuth({
      provider: "google",
      options: { redirectTo: DESKTOP_AUTH_CALLBACK, skipBrowserRedirect: true, queryParams: { ...GOOGLE_QUERY, lang: language } },
    });
    const url = data.url ?? "";
    if (error || url === "") return error?.message ? { kind: "failed", message: error.message } : { kind: "no-url" };
    try {
      await openUrl(url);
    } catch {
      return { kind: "browser-failed" };
    }
    return { kind: "waiting" };
  } catch (error) {
    const message = error instanceof Error ? error.message : "";
    return message ? { kind: "failed", message } : { kind: "no-url" };
  }
}
