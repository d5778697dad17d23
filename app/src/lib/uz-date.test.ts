import { afterEach, describe, expect, it } from "vitest";
import { localDateKey, uzDateText, uzLongDayText, uzTimeText } from "./uz-date";

const originalTz = process.env.TZ;
afterEach(() => {
  process.env.TZ = originalTz;
});

describe("localDateKey", () => {
  it.each([
    // 00:30 in Tashkent is still yesterday in UTC: the local day wins.
    { tz: "Asia/Tashkent", iso: "2026-12-15T19:30:00Z", day: "2026-12-16" },
    { tz: "Asia/Tashkent", iso: "2026-12-15T18:59:59Z", day: "2026-12-15" },
    { tz: "Asia/Tashkent", iso: "2026-12-31T19:00:00Z", day: "2027-01-01" },
    { tz: "America/New_York", iso: "2026-03-01T02:00:00Z", day: "2026-02-28" },
    { tz: "UTC", iso: "2026-12-15T19:30:00Z", day: "2026-12-15" },
  ])("$iso in $tz is $day", ({ tz, iso, day }) => {
    process.env.TZ = tz;
    expect(localDateKey(new Date(iso))).toBe(day);
  });
});

describe("Uzbek date texts", () => {
  it.each([
    { at: new Date(2026, 11, 15, 9, 5), date: "15/12/2026", time: "09:05", long: "seshanba, 15-dekabr" },
    { at: new Date(2026, 0, 1, 0, 0), date: "01/01/2026", time: "00:00", long: "payshanba, 1-yanvar" },
    { at: new Date(2026, 8, 9, 23, 59), date: "09/09/2026", time: "23:59", long: "chorshanba, 9-sentabr" },
    { at: new Date(2026, 4, 3, 12, 30), date: "03/05/2026", time: "12:30", long: "yakshanba, 3-may" },
  ])("$date $time", ({ at, date, time, long }) => {
    expect([uzDateText(at), uzTimeText(at), uzLongDayText(at)]).toEqual([date, time, long]);
  });
});
