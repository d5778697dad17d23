import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { createClient, TulporApiError, type TulporApiClient } from "./index";
import { LoopbackServer } from "./testing/loopback-server";

const server = new LoopbackServer();
beforeAll(() => server.start());
afterAll(() => server.stop());
beforeEach(() => {
  server.requests.length = 0;
  server.answer = { status: 200, contentType: "application/json", body: "{}" };
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function client(token: string | null = "tok-1", locale?: string): TulporApiClient {
  return createClient({ baseUrl: server.url, getAccessToken: () => token, locale });
}

describe("request headers", () => {
  it.each([
    {
      name: "signed in",
      make: () => client("abc"),
      expected: { "content-type": "application/json", "accept-language": "uz-Latn", authorization: "Bearer abc" },
    },
    {
      name: "signed out (null token)",
      make: () => client(null),
      expected: { "content-type": "application/json", "accept-language": "uz-Latn", authorization: undefined },
    },
    {
      name: "empty token",
      make: () => client(""),
      expected: { authorization: undefined },
    },
    {
      name: "no token source at all",
      make: () => createClient({ baseUrl: server.url }),
      expected: { "accept-language": "uz-Latn", authorization: undefined },
    },
    {
      name: "asynchronous token and a locale",
      make: () => createClient({ baseUrl: server.url, getAccessToken: () => Promise.resolve("later"), locale: "ru" }),
      expected: { "accept-language": "ru", authorization: "Bearer later" },
    },
  ])("$name", async ({ make, expected }) => {
    await make().get("/api/v1/auth/me");
    for (const [name, value] of Object.entries(expected)) {
      expect(server.last.headers[name], name).toBe(value);
    }
  });

  it("lets extra headers override the fixed ones, whatever their letter case", async () => {
    await client("abc").post("/api/v1/x", { a: 1 }, {
      "content-type": "text/plain",
      AUTHORIZATION: "Bearer other",
      "accept-language": "en",
      "X-Shift-Pin": "1234",
    });
    const h = server.last.headers;
    expect([h["content-type"], h.authorization, h["accept-language"], h["x-shift-pin"]]).toEqual([
      "text/plain",
      "Bearer other",
      "en",
      "1234",
    ]);
  });

  it("asks for the token anew on every request", async () => {
    let token = "first";
    const getAccessToken = vi.fn(() => token);
    const api = createClient({ baseUrl: server.url, getAccessToken });
    await api.get("/a");
    token = "second";
    await api.get("/b");
    expect(getAccessToken).toHaveBeenCalledTimes(2);
    expect(server.requests.map((r) => r.headers.authorization)).toEqual(["Bearer first", "Bearer second"]);
  });

  it("asks a locale function anew on every request, so a language change reaches the next call", async () => {
    let language = "ru";
    const api = createClient({ baseUrl: server.url, locale: () => language });
    await api.get("/a");
    language = "uz-Cyrl";
    await api.get("/b");
    expect(server.requests.map((r) => r.headers["accept-language"])).toEqual(["ru", "uz-Cyrl"]);
  });
});

describe("request line and body", () => {
  it("concatenates the base address and the path with its query unchanged", async () => {
    await client().get("/api/v1/patients?search=Ali%20Valiyev&limit=20");
    expect(server.last.method).toBe("GET");
    expect(server.last.url).toBe("/api/v1/patients?search=Ali%20Valiyev&limit=20");
  });

  it.each([
    { body: { a: 1 }, sent: '{"a":1}' },
    { body: [], sent: "[]" },
    { body: "text", sent: '"text"' },
    { body: 5, sent: "5" },
    { body: true, sent: "true" },
    { body: undefined, sent: "" },
    { body: null, sent: "" },
    { body: 0, sent: "" },
    { body: false, sent: "" },
    { body: "", sent: "" },
  ])("body $body is sent as $sent", async ({ body, sent }) => {
    await client().post("/api/v1/x", body);
    expect(server.last.body).toBe(sent);
  });

  it.each(["post", "patch", "put"] as const)("%s sends its method", async (method) => {
    await client()[method]("/api/v1/x", { n: 1 });
    expect(server.last.method).toBe(method.toUpperCase());
  });
});

describe("delete overload", () => {
  it.each([
    { name: "text-only object is headers", args: [{ "X-Reason": "dublikat" }], body: "", header: "dublikat" },
    { name: "empty object is empty headers", args: [{}], body: "", header: undefined },
    { name: "a number value makes it a body", args: [{ reason: "x", amount_uzs: 5000 }], body: '{"reason":"x","amount_uzs":5000}', header: undefined },
    { name: "a flag value makes it a body", args: [{ hard: true }], body: '{"hard":true}', header: undefined },
    { name: "an array is a body", args: [["a", "b"]], body: '["a","b"]', header: undefined },
    { name: "with a third argument the second is the body", args: [{ reason: "x" }, { "X-Reason": "h" }], body: '{"reason":"x"}', header: "h" },
    { name: "no second argument", args: [], body: "", header: undefined },
  ])("$name", async ({ args, body, header }) => {
    const [second, third] = args as [unknown, Record<string, string> | undefined];
    await client().delete("/api/v1/x/1", second, third);
    expect(server.last.method).toBe("DELETE");
    expect(server.last.body).toBe(body);
    expect(server.last.headers["x-reason"]).toBe(header);
  });
});

describe("answers", () => {
  it("returns the parsed JSON of a success", async () => {
    server.answer = { status: 201, contentType: "application/json", body: '{"id":"p1","total_uzs":150000}' };
    await expect(client().post("/api/v1/x", { a: 1 })).resolves.toEqual({ id: "p1", total_uzs: 150000 });
  });

  it("fails with the parse error when a success is not JSON", async () => {
    server.answer = { status: 200, contentType: "text/html", body: "<html></html>" };
    const error: unknown = await client().get("/x").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(SyntaxError);
  });

  it("returns nothing for 204 and never reads the body", async () => {
    const json = vi.fn(() => Promise.reject(new Error("body read")));
    const text = vi.fn(() => Promise.reject(new Error("body read")));
    vi.stubGlobal("fetch", vi.fn(() => Promise.resolve({ ok: true, status: 204, statusText: "No Content", json, text })));
    await expect(client().delete("/api/v1/x/1")).resolves.toBeUndefined();
    expect(json).not.toHaveBeenCalled();
    expect(text).not.toHaveBeenCalled();
  });

  it.each([
    {
      name: "field errors are listed after the message in map order",
      answer: {
        status: 422,
        body: JSON.stringify({
          error: { code: "VALIDATION", message: "Noto'g'ri ma'lumot", details: { fieldErrors: { a: ["x"], b: ["y", "z"] }, formErrors: [] } },
        }),
      },
      message: "Noto'g'ri ma'lumot (a: x; b: y, z)",
      code: "VALIDATION",
    },
    {
      name: "an empty field map leaves the message unchanged",
      answer: { status: 422, body: JSON.stringify({ error: { code: "VALIDATION", message: "M", details: { fieldErrors: {} } } }) },
      message: "M",
      code: "VALIDATION",
    },
    {
      name: "details without fieldErrors leave the message unchanged",
      answer: { status: 409, body: JSON.stringify({ error: { code: "CONFLICT", message: "Band", details: { id: "q1" } } }) },
      message: "Band",
      code: "CONFLICT",
    },
    {
      name: "an HTML error page gives HTTP_ERROR and the status text",
      answer: { status: 500, statusText: "Internal Server Error", contentType: "text/html", body: "<h1>oops</h1>" },
      message: "Internal Server Error",
      code: "HTTP_ERROR",
    },
    {
      name: "JSON without an error object gives HTTP_ERROR and the status text",
      answer: { status: 404, statusText: "Not Found", body: JSON.stringify({ message: "ignored" }) },
      message: "Not Found",
      code: "HTTP_ERROR",
    },
    {
      name: "an error without a message takes the status text",
      answer: { status: 403, statusText: "Forbidden", body: JSON.stringify({ error: { code: "FORBIDDEN" } }) },
      message: "Forbidden",
      code: "FORBIDDEN",
    },
    {
      name: "an empty body gives HTTP_ERROR",
      answer: { status: 502, statusText: "Bad Gateway", body: "" },
      message: "Bad Gateway",
      code: "HTTP_ERROR",
    },
  ])("$name", async ({ answer, message, code }) => {
    server.answer = { contentType: "application/json", ...answer };
    const error: unknown = await client().get("/api/v1/x").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TulporApiError);
    expect(error).toBeInstanceOf(Error);
    const apiError = error as TulporApiError;
    expect({ message: apiError.message, code: apiError.code, status: apiError.status }).toEqual({
      message,
      code,
      status: answer.status,
    });
  });

  it("keeps details exactly as received", async () => {
    const details = { fieldErrors: { phone: ["Telefon noto'g'ri"] }, hint: 3 };
    server.answer = { status: 422, body: JSON.stringify({ error: { code: "V", message: "M", details } }) };
    const error = (await client().get("/x").catch((e: unknown) => e)) as TulporApiError;
    expect(error.details).toEqual(details);
  });
});

describe("network failures", () => {
  it("reach the caller unchanged", async () => {
    const failure = new TypeError("fetch failed");
    vi.stubGlobal("fetch", vi.fn(() => Promise.reject(failure)));
    await expect(client().get("/x")).rejects.toBe(failure);
  });

  it("are not wrapped when nothing listens on the port", async () => {
    const closed = new LoopbackServer();
    await closed.start();
    await closed.stop();
    const error: unknown = await createClient({ baseUrl: closed.url }).get("/x").catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TypeError);
    expect(error).not.toBeInstanceOf(TulporApiError);
  });
});
