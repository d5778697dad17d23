import { describe, expect, it } from "vitest";
import { givenQuery, queryString } from "./query";

describe("queryString", () => {
  it.each([
    { params: {}, text: "" },
    { params: { register: undefined }, text: "" },
    { params: { a: null, b: "", c: undefined }, text: "" },
    { params: { limit: 200, register: "inpatient" }, text: "?limit=200&register=inpatient" },
    { params: { q: "Ali & Vali?" }, text: "?q=Ali%20%26%20Vali%3F" },
    { params: { flag: false, n: 0 }, text: "?flag=false&n=0" },
  ])("$text", ({ params, text }) => {
    expect(queryString(params)).toBe(text);
  });
});

describe("givenQuery", () => {
  it.each([
    { params: {}, text: "" },
    { params: { a: null, c: undefined }, text: "" },
    { params: { a: null, b: "", c: undefined }, text: "?b=" },
    { params: { category: "c-1", q: "" }, text: "?category=c-1&q=" },
    { params: { q: "Ali & Vali?" }, text: "?q=Ali%20%26%20Vali%3F" },
    { params: { flag: false, n: 0 }, text: "?flag=false&n=0" },
  ])("$text", ({ params, text }) => {
    expect(givenQuery(params)).toBe(text);
  });
});
