import { describe, expect, it, vi } from "vitest";
import { withLanguage } from "./language-fetch";

function recordingFetch() {
  return vi.fn<typeof fetch>(() => Promise.resolve(new Response("{}")));
}

/** The headers and method of the n-th call the wrapped fetch passed on. */
function sent(send: ReturnType<typeof recordingFetch>, n = 0): { headers: Headers; method: string | undefined } {
  const init = send.mock.calls[n]?.[1];
  return { headers: new Headers(init?.headers), method: init?.method };
}

describe("fetch with the page's language", () => {
  it.each([
    { name: "adds the current language", headers: { apikey: "k" } as Record<string, string>, language: "ru", keeps: { apikey: "k" } },
    { name: "keeps a language the call names", headers: { "accept-language": "en" }, language: "en", keeps: {} },
    { name: "works without headers", headers: undefined, language: "ru", keeps: {} },
  ])("$name", async ({ headers, language, keeps }) => {
    const send = recordingFetch();
    await withLanguage(send, () => "ru")("http://127.0.0.1/auth/v1/token", { method: "POST", headers });
    const call = sent(send);
    expect(call.headers.get("accept-language")).toBe(language);
    for (const [name, value] of Object.entries(keeps)) expect(call.headers.get(name)).toBe(value);
    expect(call.method).toBe("POST");
  });

  it("asks for the language on every call", async () => {
    const send = recordingFetch();
    let language = "uz-Cyrl";
    const wrapped = withLanguage(send, () => language);
    await wrapped("http://127.0.0.1/a");
    language = "kk";
    await wrapped("http://127.0.0.1/b");
    expect([0, 1].map((n) => sent(send, n).headers.get("accept-language"))).toEqual(["uz-Cyrl", "kk"]);
  });
});
