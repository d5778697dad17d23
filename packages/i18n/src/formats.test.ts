import { describe, expect, it } from "vitest";
import { groupDigits, longDayText, moneyText, moneyUnit } from "./formats";
import { LOCALES } from "./locales";

// Tuesday, 15 December 2026, in the local time zone.
const TUESDAY = new Date(2026, 11, 15, 9, 30);
const SUNDAY_IN_MAY = new Date(2026, 4, 3, 18, 0);

describe("dates and the money unit by language", () => {
  it.each([
    ["uz-Latn", "seshanba, 15-dekabr", "yakshanba, 3-may", "so‘m"],
    ["uz-Cyrl", "сешанба, 15-декабрь", "якшанба, 3-май", "сўм"],
    ["ru", "вторник, 15 декабря", "воскресенье, 3 мая", "сум"],
    ["kk", "сейсенбі, 15 желтоқсан", "жексенбі, 3 мамыр", "сум"],
    ["ky", "шейшемби, 15-декабрь", "жекшемби, 3-май", "сом"],
    ["tg", "сешанбе, 15 декабр", "якшанбе, 3 май", "сӯм"],
    ["en", "Tuesday, 15 December", "Sunday, 3 May", "so'm"],
    ["fr", "seshanba, 15-dekabr", "yakshanba, 3-may", "so‘m"],
  ])("%s", (language, tuesday, sunday, unit) => {
    expect(longDayText(TUESDAY, language)).toBe(tuesday);
    expect(longDayText(SUNDAY_IN_MAY, language)).toBe(sunday);
    expect(moneyUnit(language)).toBe(unit);
  });

  it("names every weekday and month of every locale", () => {
    for (const locale of LOCALES) {
      for (let month = 0; month < 12; month += 1) {
        const text = longDayText(new Date(2026, month, 1 + month), locale);
        expect(text, `${locale} ${month}`).toMatch(/^\p{L}+, \d+[- ]\p{L}+$/u);
      }
    }
  });
});

describe("amounts by language", () => {
  it.each([
    ["uz-Latn", 604000, "604\u00a0000", "604\u00a0000 so‘m"],
    ["ru", 1250000, "1\u00a0250\u00a0000", "1\u00a0250\u00a0000 сум"],
    ["kk", 999, "999", "999 сум"],
    ["ky", 1000, "1\u00a0000", "1\u00a0000 сом"],
    ["tg", -45000, "-45\u00a0000", "-45\u00a0000 сӯм"],
    ["uz-Cyrl", 0, "0", "0 сўм"],
    ["en", 1250000, "1,250,000", "1,250,000 so'm"],
    ["fr", 604000, "604\u00a0000", "604\u00a0000 so‘m"],
  ])("%s writes %d as %s", (language, amount, digits, money) => {
    expect(groupDigits(amount, language)).toBe(digits);
    expect(moneyText(amount, language)).toBe(money);
  });
});
