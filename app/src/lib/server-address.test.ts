import { describe, expect, it } from "vitest";
import { resolveServerAddresses } from "./server-address";

const BUILT = { apiUrl: "http://127.0.0.1:4000/", authUrl: "https://auth.example.uz" };

function page(head: string): Document {
  return new DOMParser().parseFromString(`<html><head>${head}</head><body></body></html>`, "text/html");
}

describe("server addresses", () => {
  it.each([
    { name: "page served by the clinic server", head: '<meta name="tulpor-api" content="same-origin">', api: "http://192.168.1.20:4000", auth: "http://192.168.1.20:4000" },
    { name: "no marker (desktop copy, development)", head: "", api: "http://127.0.0.1:4000", auth: "https://auth.example.uz" },
    { name: "a marker with another value", head: '<meta name="tulpor-api" content="https://elsewhere">', api: "http://127.0.0.1:4000", auth: "https://auth.example.uz" },
    { name: "another meta tag", head: '<meta name="tulpor-apis" content="same-origin">', api: "http://127.0.0.1:4000", auth: "https://auth.example.uz" },
  ])("$name", ({ head, api, auth }) => {
    expect(resolveServerAddresses(page(head), "http://192.168.1.20:4000", BUILT)).toEqual({ apiUrl: api, authUrl: auth });
  });
});
