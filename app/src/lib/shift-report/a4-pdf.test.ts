import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { shiftReportFileName, shiftReportPdf } from "./a4-pdf";
import { shiftWithPayments } from "./fixture.test-data";
import { defaultShiftReportSettings } from "./settings";

const require = createRequire(import.meta.url);
const font = (path: string) => new Uint8Array(readFileSync(require.resolve(`@expo-google-fonts/noto-sans/${path}`)));
const fonts = { regular: font("400Regular/NotoSans_400Regular.ttf"), bold: font("700Bold/NotoSans_700Bold.ttf") };
const folder = mkdtempSync(join(tmpdir(), "shift-pdf-"));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** The PDF's text as poppler reads it, and its page count. */
function pdfText(bytes: ArrayBuffer): { text: string; pages: number } {
  const file = join(folder, "report.pdf");
  writeFileSync(file, new Uint8Array(bytes));
  const text = execFileSync("pdftotext", ["-layout", file, "-"], { encoding: "utf8" });
  const info = execFileSync("pdfinfo", [file], { encoding: "utf8" });
  return { text, pages: Number(/Pages:\s+(\d+)/.exec(info)?.[1]) };
}

describe("A4 shift report PDF", () => {
  it("keeps its texts as text: Uzbek and Cyrillic letters, totals and every payment row", () => {
    const data = shiftWithPayments(42);
    const { text, pages } = pdfText(shiftReportPdf(data, defaultShiftReportSettings(), fonts).output("arraybuffer"));
    expect(text).toContain("Shifo <Klinika> & Co");
    expect(text).toContain("Toshkent, Oʻzbekiston");
    expect(text).toContain("Озода Тошматова");
    expect(text).toMatch(/Umumiy tushum\s+Umumiy rasxot\s+Sof foyda/);
    expect(text).toMatch(/903 000 so'm\s+150 000 so'm\s+753 000 so'm/);
    expect(text).toContain("To'lovlar va amallar (42)");
    // Unlike the receipt-width printout, every one of the 42 rows is listed.
    for (let i = 1; i <= 42; i += 1) expect(text).toContain(`Bemor ${String(i).padStart(2, "0")}`);
    expect(text).toContain("−200 000");
    expect(text).toContain("(imzo va sana)");
    expect(pages).toBeGreaterThanOrEqual(2);
  });

  it("leaves out switched-off sections and names the file by the opening day", () => {
    const settings = defaultShiftReportSettings();
    settings.sections.clinic_header = false;
    settings.sections.transactions_table = false;
    const { text } = pdfText(shiftReportPdf(shiftWithPayments(3), settings, fonts).output("arraybuffer"));
    expect(text).not.toContain("Shifo");
    expect(text).not.toContain("To'lovlar va amallar");
    expect(text).toContain("Rasxotlar (1)");
    expect(shiftReportFileName(shiftWithPayments(1))).toBe("smena-hisoboti-2026-12-16.pdf");
  });
});
