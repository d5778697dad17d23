import { describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";
import { neutralised, paymentsCsv, paymentsCsvFileName, type CsvTransaction } from "./payments-csv";

const row = (over: Partial<CsvTransaction> = {}): CsvTransaction => ({
  created_at: "2026-12-16T05:30:00.000Z",
  amount_uzs: -50_000,
  kind: "refund",
  payment_method: "cash",
  is_void: false,
  patient: { full_name: 'Ali "Dono" Valiyev', phone: "+998901234567" },
  items: [
    { service_name_snapshot: "EKG", quantity: 1 },
    { service_name_snapshot: "UZI", quantity: 2 },
  ],
  ...over,
});

/** The page's translation in one language, as the export passes it. */
const inLanguage = (language: string) => {
  const t = i18n.getFixedT(language);
  return (key: string, fallback: string, options?: Record<string, string>) => t(key, fallback, options ?? {});
};
const uz = inLanguage("uz-Latn");

describe("payments CSV", () => {
  it("starts with a byte-order mark, quotes every cell and doubles inner quotes", () => {
    const text = paymentsCsv([row(), row({ is_void: true, patient: null, items: [] })], uz);
    expect(text.startsWith("\uFEFF")).toBe(true);
    const lines = text.slice(1).split("\n");
    expect(lines[0]).toBe('"Sana/Vaqt","Bemor","Telefon","Xizmatlar","To\'lov usuli","Tur","Summa","Holat"');
    expect(lines[1]).toMatch(/^"\d\d\/\d\d\/2026, \d\d:\d\d","Ali ""Dono"" Valiyev","'\+998901234567","EKG ×1; UZI ×2","cash","refund","-50000",""$/);
    expect(lines[2]).toMatch(/,"","","","cash","refund","-50000","Bekor qilingan"$/);
    expect(lines).toHaveLength(3);
  });

  it("writes its header and marks in the reader's language", () => {
    const lines = paymentsCsv([row({ is_void: true })], inLanguage("ru")).slice(1).split("\n");
    expect(lines[0]).toBe('"Дата/время","Пациент","Телефон","Услуги","Способ оплаты","Тип","Сумма","Статус"');
    expect(lines[1]).toMatch(/,"Отменён"$/);
  });

  it.each([
    ["=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"],
    ["+1+1", "'+1+1"],
    ["-2", "'-2"],
    ["@SUM(A1)", "'@SUM(A1)"],
    ["\t=1", "'\t=1"],
    ["Ali = Vali", "Ali = Vali"],
    ["", ""],
  ])("neutralises %j as %j", (input, output) => {
    expect(neutralised(input)).toBe(output);
  });

  it("names the file by the period's first and last days", () => {
    expect(paymentsCsvFileName("2026-12-01T00:00:00.000Z", "2026-12-16T18:59:59.999Z", uz)).toBe("kassa-2026-12-01_2026-12-16.csv");
    expect(paymentsCsvFileName("2026-12-01", "2026-12-16", inLanguage("ru"))).toBe("kassa-2026-12-01_2026-12-16.csv");
  });
});
