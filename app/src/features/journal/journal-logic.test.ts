import { i18n } from "../../lib/i18n";
import { describe, expect, it } from "vitest";
import { actionLabel, activityGroup, filterActivity } from "./activity-labels";
import type { ActivityRecord, FeedEntry, LayoutRow } from "./feed-types";
import { journalCsvFileName, journalCsvRows } from "./journal-csv";
import { filterByStatus, itemsText } from "./journal-labels";
import { fullyLocked, overrideBody, readSortOrder } from "./layout-form";
import { amountDigits, amountFilterValue, amountToneClass, signedAmountText } from "./money-display";
import { orderedRange, periodBounds, presetPeriod, tashkentDay } from "./period";
import { rebuildSourceMeta, sourceMeta } from "./source-meta";

function entry(patch: Partial<FeedEntry>): FeedEntry {
  return {
    id: "posting:1", source: "transaction", ref_id: "tx-1", occurred_at: "2026-12-16T09:15:00.000Z",
    patient_id: null, patient_name: "Aliyev Vali", patient_phone: "+998901112233", doctor_name: null, diagnosis: null,
    amount_uzs: 150_000, status: "paid", payment_method: "cash", description: null, note: null, cashier_name: "Kassir",
    is_void: false, items: [], cursor: "c1", ...patch,
  };
}

describe("status filter", () => {
  const rows = [entry({ id: "a", status: "paid" }), entry({ id: "b", status: "pending" }), entry({ id: "c", status: "partial" }), entry({ id: "d", status: "debt" })];
  it.each([
    ["all", ["a", "b", "c", "d"]],
    ["pending", ["b", "c"]],
    ["paid", ["a"]],
    ["debt", ["d"]],
  ] as const)("%s keeps %j", (filter, ids) => {
    expect(filterByStatus(rows, filter).map((row) => row.id)).toEqual(ids);
  });
});

describe("amounts", () => {
  it("keeps only the digits typed in the amount field", () => {
    expect(amountDigits("1 2a3")).toBe("123");
    expect(amountFilterValue(amountDigits("1 2a3"))).toBe(123);
    expect(amountDigits("00450")).toBe("450");
    expect(amountFilterValue("")).toBe(0);
  });

  it("shows money out with a minus sign and its colour by sign and status", () => {
    expect(signedAmountText(-50_000)).toBe("−50\u00a0000");
    expect(signedAmountText(1_250_000)).toBe("1\u00a0250\u00a0000");
    expect(amountToneClass(-1, "paid")).toContain("red");
    expect(amountToneClass(100, "debt")).toContain("red");
    expect(amountToneClass(100, "refund")).toContain("amber");
    expect(amountToneClass(100, "paid")).toContain("emerald");
  });
});

describe("periods are Tashkent days", () => {
  it("takes the Tashkent calendar day, which starts five hours before UTC's", () => {
    expect(tashkentDay(new Date("2026-12-16T18:59:59Z"))).toBe("2026-12-16");
    expect(tashkentDay(new Date("2026-12-16T19:00:00Z"))).toBe("2026-12-17");
  });

  it.each([
    ["today", "2026-03-02", "2026-03-02"],
    ["week", "2026-02-24", "2026-03-02"],
    ["month", "2026-03-01", "2026-03-02"],
  ] as const)("%s runs from %s to %s", (preset, fromDay, toDay) => {
    expect(presetPeriod(preset, new Date("2026-03-02T06:00:00Z"))).toEqual({ fromDay, toDay });
  });

  it("bounds a period from the first day's midnight to the last millisecond of the last day", () => {
    expect(periodBounds({ fromDay: "2026-12-16", toDay: "2026-12-16" })).toEqual({
      from: "2026-12-15T19:00:00.000Z",
      to: "2026-12-16T18:59:59.999Z",
    });
  });

  it("never lets the first day pass the last", () => {
    expect(orderedRange("2026-12-20", "2026-12-16")).toEqual({ fromDay: "2026-12-20", toDay: "2026-12-20" });
    expect(orderedRange("2026-12-10", "2026-12-16")).toEqual({ fromDay: "2026-12-10", toDay: "2026-12-16" });
  });
});

describe("journal CSV", () => {
  it("writes every read row with the signed amount, the status label, the void mark and items", () => {
    const rows = journalCsvRows(
      [
        entry({ items: [{ name: "Konsultatsiya", quantity: 1, amount_uzs: 100_000 }, { name: "UZI", quantity: 2, amount_uzs: 50_000 }], diagnosis: "Gripp" }),
        entry({ id: "r", status: "refund", amount_uzs: -50_000, is_void: true, payment_method: "mixed", description: "Qaytarish", note: "=cmd" }),
      ],
      (source) => (source === "transaction" ? "Kassa" : source),
      i18n.getFixedT("uz-Latn"),
    );
    expect(rows[0]).toEqual(["Sana/Vaqt", "Bo'lim", "Bemor", "Telefon", "Kasallik/izoh", "Xizmat turi", "Shifokor", "Kassir", "To'lov usuli", "Summa", "Holat", "Bekor qilingan", "Izoh"]);
    expect(rows[1]?.slice(1)).toEqual(["Kassa", "Aliyev Vali", "+998901112233", "Gripp", "Konsultatsiya ×1; UZI ×2", null, "Kassir", "Naqd", 150_000, "To'langan", "", null]);
    expect(rows[2]?.slice(4)).toEqual(["Qaytarish", "", null, "Kassir", "Aralash", -50_000, "Qaytarilgan", "Ha", "=cmd"]);
  });

  it("writes its header, statuses and void mark in the reader's language", () => {
    const rows = journalCsvRows([entry({ status: "refund", is_void: true })], (source) => source, i18n.getFixedT("ru"));
    expect(rows[0]?.slice(0, 3)).toEqual(["Дата/время", "Раздел", "Пациент"]);
    expect(rows[1]?.slice(8, 12)).toEqual(["Наличные", 150_000, "Возврат", "Да"]);
  });

  it("names the file by today's UTC date", () => {
    expect(journalCsvFileName(new Date("2026-12-16T23:30:00Z"))).toBe("journal-2026-12-16.csv");
  });

  it("joins items as the export writes them", () => {
    expect(itemsText({ items: undefined })).toBe("");
  });
});

describe("activity", () => {
  it.each([
    ["lab.ordered", "Laboratoriya"],
    ["diagnostic.completed", "Diagnostika"],
    ["appointment.scheduled", "Qabulxona"],
    ["nurse_task.created", "Hamshira"],
    ["care.performed", "Statsionar"],
    ["transaction.edited", "Boshqa"],
  ])("%s belongs to %s", (action, group) => {
    expect(activityGroup(action).label).toBe(group);
  });

  it("labels known actions and leaves unknown codes to be shown as they are", () => {
    expect(actionLabel("reception.checkout")?.label).toBe("Qabulxona to‘lovi");
    expect(actionLabel("transaction.edited")).toBeNull();
    expect(actionLabel("constructor")).toBeNull();
  });

  it("keeps records whose actor or action holds the text, ignoring case", () => {
    const record = (id: string, action: string, name: string | null): ActivityRecord => ({
      id, action, resource_type: "x", resource_id: null, summary_i18n: {}, metadata: {}, created_at: "2026-12-16T09:00:00Z",
      actor: name === null ? null : { full_name: name, role: "cashier" },
    });
    const records = [record("1", "reception.checkout", "Karimova Aziza"), record("2", "lab.ordered", "Olimov"), record("3", "queue.called", null)];
    expect(filterActivity(records, "AZIZA").map((r) => r.id)).toEqual(["1"]);
    expect(filterActivity(records, "Lab.").map((r) => r.id)).toEqual(["2"]);
    expect(filterActivity(records, "  ").map((r) => r.id)).toEqual(["1", "2", "3"]);
  });
});

function layoutRow(patch: Partial<LayoutRow>): LayoutRow {
  return {
    source_key: "transaction", display_label_i18n: { "uz-Latn": "Kassa" }, color_tone: "emerald", icon_key: "wallet", sort_order: 10, is_visible: true,
    is_locked_label: false, is_locked_color: false, is_locked_icon: false, is_locked_order: false, is_locked_visible: false, ...patch,
  };
}

describe("source presentation", () => {
  it("names a source by its Uzbek label, else its key; an unknown icon or tone falls back", () => {
    const meta = rebuildSourceMeta([layoutRow({}), layoutRow({ source_key: "expense", display_label_i18n: { ru: "Расход" }, icon_key: "rocket", color_tone: "gold" })]);
    expect(sourceMeta(meta, "transaction")).toMatchObject({ label: "Kassa", icon: "wallet" });
    expect(sourceMeta(meta, "transaction").toneClass).toContain("emerald");
    expect(sourceMeta(meta, "expense")).toMatchObject({ label: "expense", icon: "document" });
    expect(sourceMeta(meta, "expense").toneClass).toContain("slate");
    expect(sourceMeta(meta, "pharmacy_sale")).toMatchObject({ label: null, icon: "document" });
  });

  it.each([
    ["ru", "Касса"],
    ["uz-Cyrl", "Касса"],
    ["kk", "Kassa"],
    ["uz-Latn", "Kassa"],
  ])("in %s names the source %s: the reader's own label, else the Uzbek one", (language, label) => {
    const meta = rebuildSourceMeta([layoutRow({ display_label_i18n: { "uz-Latn": "Kassa", ru: "Касса" } })], language);
    expect(sourceMeta(meta, "transaction").label).toBe(label);
  });
});

describe("layout overrides", () => {
  const draft = { label: " Kassa 2 ", colorTone: "rose", sortOrder: "5", visible: false };

  it("sends every unlocked field", () => {
    expect(overrideBody(layoutRow({}), draft)).toEqual({
      source_key: "transaction", display_label_i18n: { "uz-Latn": "Kassa 2" }, color_tone: "rose", sort_order: 5, is_visible: false,
    });
  });

  it("leaves locked fields out", () => {
    expect(overrideBody(layoutRow({ is_locked_label: true, is_locked_visible: true }), draft)).toEqual({ source_key: "transaction", color_tone: "rose", sort_order: 5 });
  });

  it("reads a non-numeric order as 0 and knows a card with all four locks", () => {
    expect(readSortOrder("abc")).toBe(0);
    expect(readSortOrder(" 7 ")).toBe(7);
    expect(fullyLocked(layoutRow({ is_locked_label: true, is_locked_color: true, is_locked_order: true, is_locked_visible: true }))).toBe(true);
    expect(fullyLocked(layoutRow({ is_locked_label: true, is_locked_color: true, is_locked_order: true }))).toBe(false);
  });
});
