import { describe, expect, it } from "vitest";
import { ICD10_FAVORITES_MAX, ICD10_RECENT_KEY, ICD10_RECENT_MAX, readPicks, toggledFavorite, withRecent, type Icd10Pick } from "./icd10-lists";
import type { LocalStore } from "./local-store";

const pick = (code: string): Icd10Pick => ({ code, name_uz: `${code} uz`, name_ru: `${code} ru` });
const codes = (list: readonly Icd10Pick[]) => list.map((entry) => entry.code);
const storeWith = (value: unknown): LocalStore => ({ read: () => value, write: () => undefined, remove: () => undefined });

describe("the ICD-10 picker's recent list", () => {
  it("moves a code already there to the front without a second copy", () => {
    const list = [pick("J06.9"), pick("I10"), pick("K29.7")];
    expect(codes(withRecent(list, pick("K29.7")))).toEqual(["K29.7", "J06.9", "I10"]);
  });

  it("drops the oldest when a ninth distinct code comes", () => {
    let list: Icd10Pick[] = [];
    for (let n = 1; n <= ICD10_RECENT_MAX + 1; n += 1) list = withRecent(list, pick(`A0${n}`));
    expect(list).toHaveLength(ICD10_RECENT_MAX);
    expect(codes(list)[0]).toBe("A09");
    expect(codes(list)).not.toContain("A01");
  });
});

describe("the ICD-10 picker's favourites", () => {
  it("adds a code first and removes it on the second toggle", () => {
    const added = toggledFavorite([pick("I10")], pick("J06.9"));
    expect(codes(added)).toEqual(["J06.9", "I10"]);
    expect(codes(toggledFavorite(added, pick("J06.9")))).toEqual(["I10"]);
  });

  it("keeps at most twenty", () => {
    let list: Icd10Pick[] = [];
    for (let n = 0; n < ICD10_FAVORITES_MAX + 3; n += 1) list = toggledFavorite(list, pick(`B${n}`));
    expect(list).toHaveLength(ICD10_FAVORITES_MAX);
    expect(codes(list)[0]).toBe(`B${ICD10_FAVORITES_MAX + 2}`);
  });
});

describe("a stored list", () => {
  it.each([
    ["missing", undefined, []],
    ["an object", { code: "I10" }, []],
    ["a text", "I10", []],
    ["entries of other shapes", [pick("I10"), { code: "" }, { code: 5 }, null, { code: "J06.9", name_uz: "x" }], ["I10"]],
  ])("reads %s as its valid entries", (_label, value, expected) => {
    expect(codes(readPicks(storeWith(value), ICD10_RECENT_KEY, ICD10_RECENT_MAX))).toEqual(expected);
  });

  it("reads no more than the list's limit", () => {
    const long = Array.from({ length: 30 }, (_, n) => pick(`C${n}`));
    expect(readPicks(storeWith(long), ICD10_RECENT_KEY, ICD10_RECENT_MAX)).toHaveLength(ICD10_RECENT_MAX);
  });
});
