import { describe, expect, it } from "vitest";
import { isAmountUzs, MAX_AMOUNT_UZS } from "./limits";

describe("the shared money maximum", () => {
  it("is 10^12 so'm and safe as a JavaScript integer", () => {
    expect(MAX_AMOUNT_UZS).toBe(1_000_000_000_000);
    expect(Number.isSafeInteger(MAX_AMOUNT_UZS * 1000)).toBe(true);
  });

  it.each([
    [0, {}, true],
    [MAX_AMOUNT_UZS, {}, true],
    [MAX_AMOUNT_UZS + 1, {}, false],
    [-1, {}, false],
    [-MAX_AMOUNT_UZS, { signed: true }, true],
    [-MAX_AMOUNT_UZS - 1, { signed: true }, false],
    [1.5, {}, false],
    ["100", {}, false],
    [2 ** 63, {}, false],
  ])("%s (%o) is an amount: %s", (value, options, ok) => {
    expect(isAmountUzs(value, options)).toBe(ok);
  });
});
