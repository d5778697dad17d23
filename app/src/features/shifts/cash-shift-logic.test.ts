import { i18n } from "../../lib/i18n";
import { describe, expect, it } from "vitest";
import { cashDifference } from "./cash-difference";
import { banknoteTotal, DENOMINATIONS } from "./denominations";
import { defaultHistoryDates, historyPeriod, localDateText } from "./local-dates";
import { isPinComplete, pinDigits } from "./pin-digits";
import { shiftDurationText } from "./shift-duration";

const NBSP = "\u00a0";

describe("cashDifference", () => {
  it.each([
    { counted: 500_000, expected: 500_000, kind: "even", text: "mos" },
    { counted: 501_500, expected: 500_000, kind: "over", text: `+1${NBSP}500 ortiq` },
    { counted: 499_000, expected: 500_000, kind: "short", text: `-1${NBSP}000 kam` },
    { counted: 0, expected: 0, kind: "even", text: "mos" },
  ])("$counted against $expected", ({ counted, expected, kind, text }) => {
    const diff = cashDifference(counted, expected);
    expect(diff.kind).toBe(kind);
    expect(diff.text).toBe(text);
    expect(diff.amount).toBe(counted - expected);
  });
});

describe("banknoteTotal", () => {
  it("counts eight notes, largest first", () => {
    expect(DENOMINATIONS).toEqual([200_000, 100_000, 50_000, 20_000, 10_000, 5_000, 2_000, 1_000]);
  });

  it.each<{ counts: Record<number, number>; total: number }>([
    { counts: {}, total: 0 },
    { counts: { 200_000: 3, 1_000: 4 }, total: 604_000 },
    { counts: { 100_000: 1, 50_000: 1, 20_000: 1, 10_000: 1, 5_000: 1, 2_000: 1 }, total: 187_000 },
    { counts: { 500: 7 }, total: 0 },
  ])("$total", ({ counts, total }) => {
    expect(banknoteTotal(counts)).toBe(total);
  });
});

describe("shiftDurationText", () => {
  const now = new Date("2026-12-15T14:00:00Z");
  it.each([
    { openedAt: "2026-12-15T14:00:00Z", text: "0s 0d" },
    { openedAt: "2026-12-15T13:59:01Z", text: "0s 0d" },
    { openedAt: "2026-12-15T11:25:00Z", text: "2s 35d" },
    { openedAt: "2026-12-14T13:00:00Z", text: "25s 0d" },
    { openedAt: "2026-12-15T15:00:00Z", text: "0s 0d" },
    { openedAt: "not a date", text: "0s 0d" },
  ])("$openedAt", ({ openedAt, text }) => {
    expect(shiftDurationText(openedAt, now, i18n.getFixedT("uz-Latn"))).toBe(text);
  });

  it.each([
    ["ru", "2 ч 35 мин"],
    ["en", "2h 35m"],
  ])("in %s", (language, text) => {
    expect(shiftDurationText("2026-12-15T11:25:00Z", now, i18n.getFixedT(language))).toBe(text);
  });
});

describe("pinDigits", () => {
  it.each([
    { typed: "", pin: "", complete: false },
    { typed: "12a3", pin: "123", complete: false },
    { typed: "1 2-3.4", pin: "1234", complete: true },
    { typed: "123456789", pin: "12345678", complete: true },
    { typed: "٣٤abc", pin: "", complete: false },
  ])("'$typed'", ({ typed, pin, complete }) => {
    expect(pinDigits(typed)).toBe(pin);
    expect(isPinComplete(pinDigits(typed))).toBe(complete);
  });
});

describe("history dates", () => {
  it.each([
    // Just after local midnight on the 1st: the month is the local one whatever UTC says.
    { now: new Date(2026, 11, 1, 0, 30), from: "2026-12-01", to: "2026-12-01" },
    { now: new Date(2026, 11, 15, 23, 45), from: "2026-12-01", to: "2026-12-15" },
    { now: new Date(2027, 0, 9, 8, 0), from: "2027-01-01", to: "2027-01-09" },
  ])("defaults at $now", ({ now, from, to }) => {
    expect(defaultHistoryDates(now)).toEqual({ from, to });
  });

  it("reads from local midnight of the first day to 23:59:59 local of the last", () => {
    const { from, to } = historyPeriod("2026-12-01", "2026-12-15");
    expect(from).toBe(new Date(2026, 11, 1, 0, 0, 0).toISOString());
    expect(to).toBe(new Date(2026, 11, 15, 23, 59, 59).toISOString());
    expect(localDateText(new Date(from))).toBe("2026-12-01");
    expect(localDateText(new Date(to))).toBe("2026-12-15");
  });
});
