import { describe, expect, it } from "vitest";
import { dayZReportHtml, type DayReport } from "./day-z-report";

const report: DayReport = {
  date: "2026-12-16",
  by_method: [{ method: "cash", revenue_uzs: 300_000, refund_uzs: 0, net_uzs: 300_000 }],
  transfers_uzs: 0,
  totals: { revenue_uzs: 300_000, refund_uzs: 0, expenses_uzs: 20_000, payroll_uzs: 0, pharmacy_paid_uzs: 0, net_uzs: 280_000 },
  cash: { opening_uzs: 0, expected_uzs: 280_000, actual_uzs: 281_000, difference_uzs: 1000, open_shifts_count: 1 },
  shifts: [
    { operator_name: "<b>Ali</b>", opened_at: "2026-12-16T03:00:00Z", closed_at: "2026-12-16T08:00:00Z", opening_cash_uzs: 0, expected_cash_uzs: 180_000, actual_cash_uzs: 181_000, difference_uzs: 1000, closing_notes: null },
    { operator_name: "Vali", opened_at: "2026-12-16T09:00:00Z", closed_at: null, opening_cash_uzs: 0, expected_cash_uzs: 100_000, actual_cash_uzs: null, difference_uzs: null, closing_notes: null },
  ],
};

describe("printed day Z report", () => {
  it("escapes names, marks the open shift and leaves out empty pharmacy and encashment rows", () => {
    const html = dayZReportHtml(report, "Shifo & <Co>", "16/12/2026, 20:00");
    expect(html).toContain("Shifo &amp; &lt;Co&gt; — Kunlik Z-hisobot");
    expect(html).toContain("&lt;b&gt;Ali&lt;/b&gt;");
    expect(html).not.toContain("<b>Ali</b>");
    expect(html).toMatch(/Vali<\/td><td>\d\d:\d\d–\.\.\.<\/td>.*<td class="r">ochiq<\/td>/);
    expect(html).toContain("<span>Farq</span><span>+1 000</span>".replace(" ", "\u00a0"));
    expect(html).not.toContain("Dorixona");
    expect(html).not.toContain("Inkassatsiya");
  });
});
