import { describe, expect, it } from "vitest";
import { formatUzs, readNonNegativeWhole, readWholeNumber } from "./money";

const NBSP = "\u00a0";

describe("formatUzs", () => {
  it.each([
    { amount: 0, text: "0" },
    { amount: 999, text: "999" },
    { amount: 604000, text: `604${NBSP}000` },
    { amount: -1000, text: `-1${NBSP}000` },
    { amount: 9_007_199_254_740_991, text: ["9", "007", "199", "254", "740", "991"].join(NBSP) },
    { amount: -0, text: "0" },
    { amount: 1500.9, text: `1${NBSP}500` },
  ])("$amount", ({ amount, text }) => {
    expect(formatUzs(amount)).toBe(text);
  });

  it("matches the full uz-UZ locale data for integers", () => {
    const uz = new Intl.NumberFormat("uz-UZ");
    for (const amount of [0, 7, 12, 999, 1000, 12_345, 604_000, 1_000_000, -45_600, 123_456_789_012]) {
      expect(formatUzs(amount)).toBe(uz.format(amount));
    }
  });
});

describe("reading a typed amount", () => {
  it.each([
    { text: "", whole: 0, nonNegative: 0 },
    { text: "abc", whole: 0, nonNegative: 0 },
    { text: "12abc", whole: 0, nonNegative: 0 },
    { text: "500000", whole: 500000, nonNegative: 500000 },
    { text: "500 000", whole: 500000, nonNegative: 500000 },
    { text: `604${NBSP}000`, whole: 604000, nonNegative: 604000 },
    { text: "1500.75", whole: 1500, nonNegative: 1500 },
    { text: "-2000", whole: -2000, nonNegative: 0 },
    { text: "Infinity", whole: 0, nonNegative: 0 },
  ])("'$text'", ({ text, whole, nonNegative }) => {
    expect(readWholeNumber(text)).toBe(whole);
    expect(readNonNegativeWhole(text)).toBe(nonNegative);
  });
});
