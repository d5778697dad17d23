import type { SessionTokens } from "@tulpor/utils";
import { afterEach, describe, expect, it, vi } from "vitest";
import { maybeResetSessionForDemo, type DemoResetEnv } from "./demo-session-reset";

/** Local storage with a fixed key order that records every removal. */
class RecordingStorage implements Storage {
  readonly removed: string[] = [];
  #items: Map<string, string>;
  constructor(keys: string[]) {
    this.#items = new Map(keys.map((key) => [key, "{}"]));
  }
  get length() {
    return this.#items.size;
  }
  key(index: number) {
    return [...this.#items.keys()][index] ?? null;
  }
  getItem(key: string) {
    return this.#items.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.#items.set(key, value);
  }
  removeItem(key: string) {
    this.removed.push(key);
    this.#items.delete(key);
  }
  clear() {
    this.#items.clear();
  }
  keys() {
    return [...this.#items.keys()];
  }
}

function jwt(payload: object): string {
  return `h.${Buffer.from(JSON.stringify(payload)).toString("base64url")}.s`;
}

const DEMO_TOKEN = jwt({ email: "demo-owner@demo.tulpor.uz" });
const OTHER_TOKEN = jwt({ email: "ali@klinika.uz" });
const LOOKALIKE_TOKEN = jwt({ email: "ali@notdemo.tulpor.uz" });
const STORED = ["sb-old-auth-token", "tulpor.auth", "tulpor-theme", "supabase.auth.token", "sb-x", "tulpor.sidebar.collapsed"];

function env(hash: string, search = "") {
  const storage = new RecordingStorage(STORED);
  const replaceState = vi.fn();
  const setSession = vi.fn<(tokens: SessionTokens) => Promise<void>>(() => Promise.resolve());
  const value: DemoResetEnv = {
    location: { hash, search, pathname: "/dashboard" },
    history: { replaceState, state: { idx: 0 } },
    storage,
    demoMailDomain: "demo.tulpor.uz",
    setSession,
  };
  return { value, storage, replaceState, setSession };
}

afterEach(() => vi.restoreAllMocks());

describe("demo session reset", () => {
  it.each([
    { name: "no fragment", hash: "", search: "?demo=1" },
    { name: "access token only", hash: `#access_token=${DEMO_TOKEN}`, search: "?demo=1" },
    { name: "empty refresh token", hash: `#access_token=${DEMO_TOKEN}&refresh_token=`, search: "?demo=1" },
    { name: "fragment without an access token", hash: "#refresh_token=r", search: "?demo=1" },
    { name: "e-mail outside the demo domain", hash: `#access_token=${OTHER_TOKEN}&refresh_token=r`, search: "" },
    { name: "a domain that only ends like the demo one", hash: `#access_token=${LOOKALIKE_TOKEN}&refresh_token=r`, search: "?demo=0" },
  ])("does nothing for $name", async ({ hash, search }) => {
    const { value, storage, replaceState, setSession } = env(hash, search);
    await maybeResetSessionForDemo(value);
    expect(storage.removed).toEqual([]);
    expect(setSession).not.toHaveBeenCalled();
    expect(replaceState).not.toHaveBeenCalled();
  });

  it.each([
    { name: "a demo e-mail", token: DEMO_TOKEN, search: "" },
    { name: "demo=1 with a token that is not a JWT", token: "garbage-token", search: "?demo=1&x=2" },
    { name: "demo=1 with an undecodable payload", token: "a.!!!.b", search: "?demo=1" },
  ])("replaces the session for $name", async ({ token, search }) => {
    const { value, storage, replaceState, setSession } = env(`#access_token=${encodeURIComponent(token)}&refresh_token=r-1&type=magiclink`, search);
    await maybeResetSessionForDemo(value);
    // tulpor.auth first, then old copies from the last index down; other keys stay.
    expect(storage.removed).toEqual(["tulpor.auth", "sb-x", "supabase.auth.token", "sb-old-auth-token"]);
    expect(storage.keys()).toEqual(["tulpor-theme", "tulpor.sidebar.collapsed"]);
    expect(setSession).toHaveBeenCalledWith({ accessToken: token, refreshToken: "r-1" });
    expect(replaceState).toHaveBeenCalledWith({ idx: 0 }, "", "/dashboard?demo=1");
  });

  it.each([
    { name: "setting the session fails", failSet: true },
    { name: "replacing the address fails", failSet: false },
  ])("warns and goes on when $name", async ({ failSet }) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
    const { value, setSession, replaceState } = env(`#access_token=${DEMO_TOKEN}&refresh_token=r`);
    if (failSet) setSession.mockRejectedValueOnce(new Error("invalid refresh token"));
    else replaceState.mockImplementationOnce(() => { throw new Error("SecurityError"); });
    await expect(maybeResetSessionForDemo(value)).resolves.toBeUndefined();
    expect(warn).toHaveBeenCalledExactlyOnceWith("[demo] session bootstrap failed");
    if (failSet) expect(replaceState).not.toHaveBeenCalled();
  });
});
