import { describe, expect, it } from "vitest";
import { shiftWithPayments } from "./fixture.test-data";
import { defaultShiftReportSettings } from "./settings";
import { thermalFontSizes, thermalShiftReportContent, thermalShiftReportHtml, twoColumns } from "./thermal";

const texts = (width: "58mm" | "80mm", settings = defaultShiftReportSettings()) =>
  (thermalShiftReportContent(shiftWithPayments(42), settings, width).lines ?? []).map((line) => line.text);

describe("receipt-width shift report", () => {
  it("lists the first max_transactions_thermal payments and counts the rest", () => {
    const lines = texts("80mm");
    expect(lines).toContain("To'lovlar (42)");
    expect(lines.filter((line) => line.startsWith("Bemor "))).toHaveLength(30);
    expect(lines).toContain("+ 12 ta yana");
    expect(lines.some((line) => line.startsWith("Bemor 31"))).toBe(false);
  });

  it("fits every line to the paper's character width and cuts names", () => {
    for (const [width, chars] of [["58mm", 32], ["80mm", 48]] as const) {
      const lines = texts(width);
      expect(lines.filter((line) => Array.from(line).length > chars)).toEqual([]);
    }
    expect(texts("58mm")).toContain(twoColumns("Dr. Gʻofurov", "−200 000", 32));
  });

  it("leaves out the sections that are off", () => {
    const settings = defaultShiftReportSettings();
    settings.sections.transactions_table = false;
    settings.sections.signatures = false;
    const lines = texts("58mm", settings);
    expect(lines.some((line) => line.startsWith("To'lovlar"))).toBe(false);
    expect(lines.some((line) => line.startsWith("Boshliq"))).toBe(false);
    expect(lines).toContain("Rasxotlar (1)");
  });

  it.each([
    ["58mm", 11, { base: 10, headline: 14, title: 11, small: 9, footer: 8 }],
    ["58mm", 9, { base: 9, headline: 13, title: 10, small: 8, footer: 8 }],
    ["80mm", 11, { base: 11, headline: 15, title: 12, small: 10, footer: 9 }],
  ] as const)("%s at size %i uses the sizes %o", (width, size, sizes) => {
    expect(thermalFontSizes({ ...defaultShiftReportSettings(), thermal_font_size: size }, width)).toEqual(sizes);
  });

  it("escapes every inserted text of the browser page", () => {
    const html = thermalShiftReportHtml(shiftWithPayments(2), defaultShiftReportSettings(), "80mm");
    expect(html).toContain("Shifo &lt;Klinika&gt; &amp; Co");
    expect(html).not.toContain("<Klinika>");
  });
});
