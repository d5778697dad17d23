import { TulporApiError } from "@tulpor/api-client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { createSessionAwareClient } from "./session-aware-client";
import { createSessionRecovery } from "./session-recovery";

/** How the authentication service answers a renewal. "stale": a new token the API refuses too. */
type Renewal = "accepted" | "refused" | "stale";

/**
 * A desk signed in with a token the API no longer accepts, an authentication client that renews it
 * as told, and an API that accepts only the tokens in `accepted`. Answers to paths under "/slow"
 * wait until `release()`.
 */
function desk(renewal: Renewal, signedIn = true) {
  let token: string | null = signedIn ? "revoked" : null;
  const accepted = new Set<string>();
  let renewals = 0;
  const held: (() => void)[] = [];

  const refresh = vi.fn(async () => {
    await Promise.resolve();
    if (renewal === "refused") {
      token = null;
      return false;
    }
    renewals += 1;
    token = `renewed-${renewals}`;
    if (renewal === "accepted") accepted.add(token);
    return true;
  });
  const endSession = vi.fn(async () => {
    await Promise.resolve();
    token = null;
  });

  const fetchStub = vi.fn(async (url: string, init: RequestInit) => {
    const path = new URL(url).pathname;
    if (path.startsWith("/slow")) await new Promise<void>((resolve) => held.push(resolve));
    const bearer = new Headers(init.headers).get("Authorization")?.replace("Bearer ", "") ?? "";
    const ok = accepted.has(bearer);
    const body = ok ? { path, method: init.method } : { error: { code: "unauthorized", message: "Avtorizatsiya talab qilinadi" } };
    return { ok, status: ok ? 200 : 401, statusText: ok ? "OK" : "Unauthorized", json: () => Promise.resolve(body) };
  });
  vi.stubGlobal("fetch", fetchStub);

  const recover = createSessionRecovery({ refresh, hasSession: () => Promise.resolve(token !== null), endSession });
  const client = createSessionAwareClient({ baseUrl: "http://api.test", getAccessToken: () => token }, recover);
  return {
    client,
    refresh,
    endSession,
    fetchStub,
    release: () => held.splice(0).forEach((resolve) => resolve()),
    signInAgain: (fresh: string, valid: boolean) => {
      token = fresh;
      if (valid) accepted.add(fresh);
    },
  };
}

const refusal = { name: "TulporApiError", status: 401 };

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("a call refused as unauthorised", () => {
  it.each<{ name: string; renewal: Renewal; signedIn: boolean; passes: boolean; renewals: number; endings: number }>([
    { name: "is renewed once and goes through on the renewed token", renewal: "accepted", signedIn: true, passes: true, renewals: 1, endings: 0 },
    { name: "ends the session when the renewal is refused", renewal: "refused", signedIn: true, passes: false, renewals: 1, endings: 1 },
    { name: "ends the session when the renewed token is refused as well", renewal: "stale", signedIn: true, passes: false, renewals: 1, endings: 1 },
    { name: "is passed on untouched while nobody is signed in", renewal: "accepted", signedIn: false, passes: false, renewals: 0, endings: 0 },
  ])("$name", async ({ renewal, signedIn, passes, renewals, endings }) => {
    const fake = desk(renewal, signedIn);
    const call = fake.client.post("/api/v1/queues", { doctor_id: "d-1" });
    if (passes) await expect(call).resolves.toEqual({ path: "/api/v1/queues", method: "POST" });
    else await expect(call).rejects.toMatchObject(refusal);
    expect(fake.refresh).toHaveBeenCalledTimes(renewals);
    expect(fake.endSession).toHaveBeenCalledTimes(endings);
    // The first try and at most one more.
    expect(fake.fetchStub.mock.calls.length).toBeLessThanOrEqual(2);
  });

  it("calls refused together share one renewal, operation groups included", async () => {
    const fake = desk("accepted");
    const answers = await Promise.all([
      fake.client.get("/api/v1/auth/me"),
      fake.client.doctors.list(),
      fake.client.put("/api/v1/a", { x: 1 }),
      fake.client.patch("/api/v1/b", { y: 2 }),
      fake.client.delete("/api/v1/c", { "X-Reason": "test" }),
    ]);
    expect(answers.map((answer) => (answer as { path: string }).path)).toEqual([
      "/api/v1/auth/me",
      "/api/v1/doctors",
      "/api/v1/a",
      "/api/v1/b",
      "/api/v1/c",
    ]);
    expect(fake.refresh).toHaveBeenCalledOnce();
    expect(fake.endSession).not.toHaveBeenCalled();
  });

  it.each<Renewal>(["refused", "stale"])("calls refused together end the session once (renewal %s)", async (renewal) => {
    const fake = desk(renewal);
    const calls = ["/api/v1/a", "/api/v1/b", "/api/v1/c", "/api/v1/d"].map((path) => fake.client.get(path));
    for (const call of calls) await expect(call).rejects.toMatchObject(refusal);
    expect(fake.refresh).toHaveBeenCalledOnce();
    expect(fake.endSession).toHaveBeenCalledOnce();
  });

  it("a refusal that arrives after the renewal is sent again on the renewed token, without another renewal", async () => {
    const fake = desk("accepted");
    const slow = fake.client.get("/slow/report");
    await fake.client.get("/api/v1/fast");
    expect(fake.refresh).toHaveBeenCalledOnce();
    fake.release();
    // The slow call's second try is held as well; let it through once it is out.
    await vi.waitFor(() => expect(fake.fetchStub).toHaveBeenCalledTimes(4));
    fake.release();
    await expect(slow).resolves.toEqual({ path: "/slow/report", method: "GET" });
    expect(fake.refresh).toHaveBeenCalledOnce();
  });

  it("a refusal that arrives after the ending is passed on without a second ending", async () => {
    const fake = desk("refused");
    const slow = fake.client.get("/slow/report");
    await expect(fake.client.get("/api/v1/fast")).rejects.toMatchObject(refusal);
    fake.release();
    await expect(slow).rejects.toMatchObject(refusal);
    expect(fake.refresh).toHaveBeenCalledOnce();
    expect(fake.endSession).toHaveBeenCalledOnce();
  });

  it("a later session that ends is ended again", async () => {
    const fake = desk("refused");
    await expect(fake.client.get("/api/v1/a")).rejects.toMatchObject(refusal);
    fake.signInAgain("second", true);
    await expect(fake.client.get("/api/v1/b")).resolves.toEqual({ path: "/api/v1/b", method: "GET" });
    fake.signInAgain("third", false);
    await expect(fake.client.get("/api/v1/c")).rejects.toMatchObject(refusal);
    expect(fake.endSession).toHaveBeenCalledTimes(2);
  });

  it.each([
    { name: "403", answer: { ok: false, status: 403, statusText: "Forbidden", json: () => Promise.resolve({ error: { code: "forbidden", message: "Ruxsat yo‘q" } }) } },
    { name: "500", answer: { ok: false, status: 500, statusText: "Internal Server Error", json: () => Promise.reject(new Error("html")) } },
  ])("a $name answer is passed on without a renewal", async ({ answer }) => {
    const fake = desk("accepted");
    fake.fetchStub.mockResolvedValueOnce(answer);
    await expect(fake.client.get("/api/v1/a")).rejects.toBeInstanceOf(TulporApiError);
    expect(fake.refresh).not.toHaveBeenCalled();
    expect(fake.fetchStub).toHaveBeenCalledOnce();
  });

  it("a network failure reaches the caller unchanged", async () => {
    const fake = desk("accepted");
    const down = new TypeError("Failed to fetch");
    fake.fetchStub.mockRejectedValueOnce(down);
    await expect(fake.client.get("/api/v1/a")).rejects.toBe(down);
    expect(fake.refresh).not.toHaveBeenCalled();
  });
});
