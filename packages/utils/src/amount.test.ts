import { describe, expect, it } from "vitest";
import { AMOUNT_MESSAGES, MONEY_MAX_UZS, readAmount } from "./amount";

describe("readAmount", () => {
  it.each([
    ["", 0],
    ["   ", 0],
    ["0", 0],
    ["20000", 20000],
    ["20 000", 20000],
    ["20.000", 20000],
    ["20,000", 20000],
    ["1.250.000", 1250000],
    ["1,250,000", 1250000],
    ["1 250 000", 1250000],
    ["1\u00a0250\u00a0000", 1250000],
    ["  604 000  ", 604000],
    ["007", 7],
    [String(MONEY_MAX_UZS), MONEY_MAX_UZS],
  ])("reads %j as %d", (text, value) => {
    const reading = readAmount(text);
    expect(reading).toMatchObject({ ok: true, value });
  });

  it.each([
    ["abc", AMOUNT_MESSAGES.notNumber],
    ["12abc", AMOUNT_MESSAGES.notNumber],
    ["20.00", AMOUNT_MESSAGES.fraction],
    ["20,5", AMOUNT_MESSAGES.fraction],
    ["1500.75", AMOUNT_MESSAGES.fraction],
    ["20.000,000", AMOUNT_MESSAGES.notNumber],
    ["2 0000", AMOUNT_MESSAGES.notNumber],
    ["1e6", AMOUNT_MESSAGES.notNumber],
    ["Infinity", AMOUNT_MESSAGES.notNumber],
    ["0x10", AMOUNT_MESSAGES.notNumber],
    ["+500", AMOUNT_MESSAGES.notNumber],
    ["-500", AMOUNT_MESSAGES.negative],
    [String(MONEY_MAX_UZS + 1), AMOUNT_MESSAGES.tooLarge(MONEY_MAX_UZS)],
    ["9".repeat(40), AMOUNT_MESSAGES.tooLarge(MONEY_MAX_UZS)],
  ])("refuses %j", (text, message) => {
    expect(readAmount(text)).toEqual({ ok: false, message });
  });

  it("marks an empty field so a form can tell it from a typed 0", () => {
    expect(readAmount("")).toEqual({ ok: true, value: 0, empty: true });
    expect(readAmount("0")).toEqual({ ok: true, value: 0, empty: false });
  });

  it("takes a minus only where the field allows it, and a tighter bound per field", () => {
    expect(readAmount("-20 000", { allowNegative: true })).toMatchObject({ ok: true, value: -20000 });
    expect(readAmount("-0", { allowNegative: true })).toMatchObject({ ok: true, value: 0 });
    expect(readAmount("5 000", { max: 4000 })).toEqual({ ok: false, message: AMOUNT_MESSAGES.tooLarge(4000) });
  });
});
