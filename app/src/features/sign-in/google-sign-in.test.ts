import type { SignInWithOAuthCredentials } from "@supabase/supabase-js";
import { describe, expect, it, vi } from "vitest";
import { startGoogleSignIn, type GoogleSignInDeps, type GoogleSignInOutcome } from "./google-sign-in";

type Answer = { data: { provider: "google"; url: string | null }; error: { message: string } | null };

function deps(answer: Answer | Error, desktop: boolean, openFails = false) {
  const signInWithOAuth = vi.fn<(credentials: SignInWithOAuthCredentials) => Promise<Answer>>(() =>
    answer instanceof Error ? Promise.reject(answer) : Promise.resolve(answer),
  );
  const openUrl = vi.fn((url: string) => (openFails ? Promise.reject(new Error(`no browser for ${url}`)) : Promise.resolve(null)));
  const value = { auth: { signInWithOAuth }, desktop, openUrl, origin: "https://clinic.example", language: "ru" } as unknown as GoogleSignInDeps;
  return { value, signInWithOAuth, openUrl };
}

const CONSENT = "https://accounts.example/consent?x=1";
const ok = (url: string | null): Answer => ({ data: { provider: "google", url }, error: null });
const refused = (message: string): Answer => ({ data: { provider: "google", url: null }, error: { message } });

describe("Google sign-in", () => {
  it.each<[string, Answer | Error, boolean, boolean, GoogleSignInOutcome, boolean]>([
    ["desktop: consent page opened in the system browser", ok(CONSENT), true, false, { kind: "waiting" }, true],
    ["desktop: the service refuses", refused("provider is not enabled"), true, false, { kind: "failed", message: "provider is not enabled" }, false],
    ["desktop: an error without a message", refused(""), true, false, { kind: "no-url" }, false],
    ["desktop: no URL and no error", ok(null), true, false, { kind: "no-url" }, false],
    ["desktop: the browser does not open", ok(CONSENT), true, true, { kind: "browser-failed" }, true],
    ["desktop: the call throws", new Error("network down"), true, false, { kind: "failed", message: "network down" }, false],
    ["browser: the page leaves for Google", ok(CONSENT), false, false, { kind: "waiting" }, false],
    ["browser: the service refuses", refused("provider is not enabled"), false, false, { kind: "failed", message: "provider is not enabled" }, false],
  ])("%s", async (_name, answer, desktop, openFails, outcome, opened) => {
    const fake = deps(answer, desktop, openFails);
    expect(await startGoogleSignIn(fake.value)).toEqual(outcome);
    expect(fake.signInWithOAuth).toHaveBeenCalledOnce();
    if (opened) expect(fake.openUrl).toHaveBeenCalledWith(CONSENT);
    else expect(fake.openUrl).not.toHaveBeenCalled();
  });

  it("desktop asks for the program's callback without redirecting the page", async () => {
    const fake = deps(ok(CONSENT), true);
    await startGoogleSignIn(fake.value);
    expect(fake.signInWithOAuth).toHaveBeenCalledWith({
      provider: "google",
      options: {
        redirectTo: "tulpor://auth-callback",
        skipBrowserRedirect: true,
        queryParams: { access_type: "offline", prompt: "select_account", lang: "ru" },
      },
    });
  });

  it("a browser comes back to the page's own dashboard", async () => {
    const fake = deps(ok(CONSENT), false);
    await startGoogleSignIn(fake.value);
    expect(fake.signInWithOAuth).toHaveBeenCalledWith({
      provider: "google",
      options: { redirectTo: "https://clinic.example/dashboard", queryParams: { access_type: "offline", prompt: "select_account", lang: "ru" } },
    });
  });
});
