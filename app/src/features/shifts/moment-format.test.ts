import { describe, expect, it } from "vitest";
import { fullMoment, shortMoment } from "./moment-format";

describe("moment texts", () => {
  it.each([null, undefined, "", "not a date"])("%s gives —", (iso) => {
    expect(shortMoment(iso)).toBe("—");
    expect(fullMoment(iso)).toBe("—");
  });

  it("match the full uz-UZ locale data in every month", () => {
    const short = new Intl.DateTimeFormat("uz-UZ", { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });
    const full = new Intl.DateTimeFormat("uz-UZ", {
      day: "2-digit",
      month: "2-digit",
      year: "numeric",
      hour: "2-digit",
      minute: "2-digit",
    });
    for (let month = 0; month < 12; month++) {
      const moment = new Date(2026, month, month + 1, month * 2, month * 5);
      expect(shortMoment(moment.toISOString())).toBe(short.format(moment));
      expect(fullMoment(moment.toISOString())).toBe(full.format(moment));
    }
  });
});
