import { describe, expect, it } from "vitest";
import { slugify } from "./slug";

describe("slugify", () => {
  it.each([
    ["Klinika “Shifo” №1", "klinika-shifo-1"],
    ["Қўқон Шифо", "qoqon-shifo"],
    ["“—” !!! …", ""],
    ["", ""],
    ["  --Nur--  ", "nur"],
    ["Ғалаба Ҳаёт", "galaba-hayot"],
    ["Щука ЦЕХ чой", "shchuka-tsex-choy"],
    ["Подъезд Ёшлик Юлдуз Ямин Мэр Ы", "podezd-yoshlik-yulduz-yamin-mer-y"],
    ["Ёмғир Ҳоким Ўрта Өрик", "yomgir-hokim-orta-orik"],
    // Letters outside the table pass unchanged and then count as "other characters".
    ["Café Ñandú", "caf-and"],
    ["Shifo 2026", "shifo-2026"],
  ])("%j → %j", (input, expected) => {
    expect(slugify(input)).toBe(expected);
  });

  it("cuts to 60 characters and keeps a trailing '-' left by the cut", () => {
    const name = `${"a".repeat(59)} bcd`;
    expect(slugify(name)).toBe(`${"a".repeat(59)}-`);
    expect(slugify(name)).toHaveLength(60);
  });

  it("cuts after the Cyrillic letters are spelled out", () => {
    expect(slugify("щ".repeat(20))).toBe("shch".repeat(15));
  });
});
