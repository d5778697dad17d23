import type { SessionTokens } from "@tulpor/utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import { setupDeepLinkAuth } from "./desktop-auth";
import type { TulporHostBridge } from "./platform";

const LINK = "tulpor://auth-callback#access_token=acc&refresh_token=ref";

function installBridge(startLinks: unknown, failGetCurrent = false) {
  const handlers = new Map<string, (payload: unknown) => void>();
  const listen = vi.fn((event: string, handler: (payload: unknown) => void) => {
    handlers.set(event, handler);
    return () => handlers.delete(event);
  });
  const bridge: TulporHostBridge = {
    listen,
    invoke: vi.fn((command: string) => {
      if (command !== "deep_link.get_current") return Promise.reject(new Error(`unexpected ${command}`));
      return failGetCurrent ? Promise.reject(new Error("Buyruqqa ruxsat yo'q: deep_link.get_current")) : Promise.resolve(startLinks);
    }),
  };
  window.__TULPOR_HOST__ = bridge;
  return { listen, emit: (event: string, payload: unknown) => handlers.get(event)?.(payload) };
}

afterEach(() => {
  delete window.__TULPOR_HOST__;
  vi.restoreAllMocks();
});

describe("sign-in by link", () => {
  it("does nothing outside the desktop program", async () => {
    const setSession = vi.fn(() => Promise.resolve());
    const onAuthed = vi.fn();
    await setupDeepLinkAuth(onAuthed, setSession);
    expect(setSession).not.toHaveBeenCalled();
    expect(onAuthed).not.toHaveBeenCalled();
  });

  it("signs in with the link the program was started with, before returning", async () => {
    installBridge([LINK, "tulpor://auth-callback#access_token=2&refresh_token=2"]);
    const setSession = vi.fn<(tokens: SessionTokens) => Promise<void>>(() => Promise.resolve());
    const onAuthed = vi.fn();
    await setupDeepLinkAuth(onAuthed, setSession);
    expect(setSession).toHaveBeenCalledExactlyOnceWith({ accessToken: "acc", refreshToken: "ref" });
    expect(onAuthed).toHaveBeenCalledOnce();
  });

  it("handles each link handed to the running program and ignores links without both tokens", async () => {
    const { emit } = installBridge(null);
    const setSession = vi.fn<(tokens: SessionTokens) => Promise<void>>(() => Promise.resolve());
    const onAuthed = vi.fn();
    await setupDeepLinkAuth(onAuthed, setSession);
    emit("deep_link.opened", [
      "tulpor://auth-callback?access_token=q&refresh_token=q",
      "tulpor://auth-callback#access_token=only",
      LINK,
      42,
    ]);
    await vi.waitFor(() => expect(onAuthed).toHaveBeenCalledOnce());
    expect(setSession).toHaveBeenCalledExactlyOnceWith({ accessToken: "acc", refreshToken: "ref" });
  });

  it("warns and does not go on when the session cannot be set", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    installBridge([LINK]);
    const onAuthed = vi.fn();
    await setupDeepLinkAuth(onAuthed, () => Promise.reject(new Error("Invalid Refresh Token")));
    expect(onAuthed).not.toHaveBeenCalled();
    expect(warn).toHaveBeenCalledExactlyOnceWith("[deep-link auth] setSession failed", "Invalid Refresh Token");
  });

  it("warns when the host's link facility cannot be reached, and does not subscribe", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { listen } = installBridge(null, true);
    await expect(setupDeepLinkAuth(vi.fn(), vi.fn())).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledExactlyOnceWith("[deep-link auth] setup failed", "Buyruqqa ruxsat yo'q: deep_link.get_current");
    expect(listen).not.toHaveBeenCalled();
  });
});
