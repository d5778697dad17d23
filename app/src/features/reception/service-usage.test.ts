import { beforeEach, describe, expect, it } from "vitest";
import { service } from "./desk-test-data";
import { countServiceUse, readServiceUsage, SERVICE_USAGE_KEY, sortServices, visibleServices } from "./service-usage";

const catalogue = [
  service("1", 30_000, { "uz-Latn": "Qon tahlili", ru: "Анализ крови" }),
  service("2", 80_000, { "uz-Latn": "UZI" }),
  service("3", 50_000, { ru: "Консультация" }),
  service("4", 10_000, { "uz-Latn": "Bosim o‘lchash", en: "Blood pressure" }),
];
const ids = (list: { id: string }[]) => list.map((s) => s.id);

beforeEach(() => window.localStorage.clear());

describe("usage counter", () => {
  it("counts each choice under reception_service_usage", () => {
    countServiceUse("2");
    countServiceUse("2");
    expect(countServiceUse("4")).toEqual({ "2": 2, "4": 1 });
    expect(JSON.parse(window.localStorage.getItem(SERVICE_USAGE_KEY) ?? "")).toEqual({ "2": 2, "4": 1 });
  });

  it.each(["{broken", "[1,2]", "7", '{"a":"x","b":2}'])("reads %s as well as it can", (stored) => {
    window.localStorage.setItem(SERVICE_USAGE_KEY, stored);
    expect(readServiceUsage()).toEqual(stored.includes('"b":2') ? { b: 2 } : {});
  });

  it("still counts in memory when storage refuses", () => {
    const refusing = () => {
      throw new DOMException("disabled", "SecurityError");
    };
    expect(countServiceUse("1", refusing)).toEqual({ "1": 1 });
  });
});

describe("ordering and search", () => {
  it.each([
    { mode: "popular", order: ["2", "4", "1", "3"] },
    { mode: "name-asc", order: ["4", "1", "2", "3"] },
    { mode: "name-desc", order: ["3", "2", "1", "4"] },
    { mode: "price-asc", order: ["4", "1", "3", "2"] },
    { mode: "price-desc", order: ["2", "3", "1", "4"] },
  ] as const)("$mode", ({ mode, order }) => {
    expect(ids(sortServices(catalogue, mode, { "2": 5, "4": 1 }))).toEqual(order);
  });

  it.each([
    { search: "qon", found: ["1"] },
    { search: "АНАЛИЗ", found: ["1"] },
    { search: "blood", found: ["4"] },
    { search: "  uzi ", found: ["2"] },
    { search: "yo‘q", found: [] },
  ])("searching $search finds $found in any language", ({ search, found }) => {
    expect(ids(visibleServices(catalogue, search, "popular", {}))).toEqual(found);
  });

  it("shows at most 30 tiles while browsing and 60 while searching", () => {
    const many = Array.from({ length: 80 }, (_, i) => service(String(i), 1_000, { "uz-Latn": `Xizmat ${i}` }));
    expect(visibleServices(many, "", "popular", {})).toHaveLength(30);
    expect(visibleServices(many, "xizmat", "popular", {})).toHaveLength(60);
  });
});
