import { describe, expect, it } from "vitest";
import { decodeJwtPayload } from "./jwt";
import { sessionTokensFromLink } from "./session-tokens";

describe("sign-in link tokens", () => {
  it.each([
    { link: "tulpor://auth-callback#access_token=a.b.c&refresh_token=r1", tokens: { accessToken: "a.b.c", refreshToken: "r1" } },
    { link: "tulpor://any/path?x=1#refresh_token=r1&access_token=a", tokens: { accessToken: "a", refreshToken: "r1" } },
    { link: "tulpor://auth-callback#access_token=a%2Bb&refresh_token=r#tail", tokens: { accessToken: "a+b", refreshToken: "r#tail" } },
    { link: "tulpor://auth-callback?access_token=a&refresh_token=r1", tokens: null },
    { link: "tulpor://auth-callback#access_token=a", tokens: null },
    { link: "tulpor://auth-callback#access_token=a&refresh_token=", tokens: null },
    { link: "tulpor://auth-callback#refresh_token=r1", tokens: null },
    { link: "tulpor://auth-callback", tokens: null },
  ])("$link", ({ link, tokens }) => {
    expect(sessionTokensFromLink(link)).toEqual(tokens);
  });
});

function jwt(payload: unknown): string {
  const body = Buffer.from(JSON.stringify(payload)).toString("base64url");
  return `eyJhbGciOiJIUzI1NiJ9.${body}.signature`;
}

describe("decodeJwtPayload", () => {
  it("reads an unpadded base64url payload, including UTF-8 text", () => {
    // "ó" and "?" in the JSON make both "-" / "_" and padding matter for some lengths.
    const payload = { email: "demo1@demo.tulpor.uz", name: "Oʻgʻil Sóra???", sub: "u-1" };
    expect(decodeJwtPayload(jwt(payload))).toEqual(payload);
  });

  it.each(["garbage", "a.%%%.c", "a..c", `a.${Buffer.from("not json").toString("base64url")}.c`, `a.${Buffer.from("[1]").toString("base64url")}.c`])(
    "gives null for %s",
    (token) => {
      expect(decodeJwtPayload(token)).toBeNull();
    },
  );
});
