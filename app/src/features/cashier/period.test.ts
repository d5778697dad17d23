import { describe, expect, it } from "vitest";
import { dayTrendPercent, periodDays, periodOf, tashkentDay } from "./period";

// 16 Dec 2026, 02:30 in Tashkent — still the 15th in UTC.
const now = new Date("2026-12-15T21:30:00.000Z");

describe("cash desk periods", () => {
  it("takes the Tashkent calendar day, not the UTC one", () => {
    expect(tashkentDay(now)).toBe("2026-12-16");
  });

  it.each([
    ["today", {}, "2026-12-15T19:00:00.000Z", "2026-12-16T18:59:59.999Z"],
    ["week", {}, "2026-12-09T19:00:00.000Z", "2026-12-16T18:59:59.999Z"],
    ["month", {}, "2026-11-30T19:00:00.000Z", "2026-12-16T18:59:59.999Z"],
    ["range", { from: "2026-12-01", to: "2026-12-03" }, "2026-11-30T19:00:00.000Z", "2026-12-03T18:59:59.999Z"],
    ["range", { from: "2026-12-01", to: "" }, "2026-12-15T21:30:00.000Z", "2026-12-16T18:59:59.999Z"],
  ] as const)("%s %o runs from %s to %s", (kind, range, from, to) => {
    expect(periodOf(kind, now, { from: "", to: "", ...range })).toEqual({ from, to });
  });

  it("names a period's days in Tashkent time", () => {
    expect(periodDays(periodOf("month", now))).toEqual({ from: "2026-12-01", to: "2026-12-16" });
  });

  it.each([
    [500_000, 0, 100],
    [0, 0, 100],
    [150, 100, 50],
    [50, 100, -50],
  ])("today %i against yesterday %i is %i %%", (today, yesterday, percent) => {
    expect(dayTrendPercent(today, yesterday)).toBe(percent);
  });
});
