import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { printableShiftReport, type ShiftReportWire } from "./shift-report-data";
import { ShiftReportDialog } from "./shift-report-dialog";

const api = vi.hoisted(() => ({ get: vi.fn(), shifts: { report: vi.fn() }, cashier: { shiftBreakdown: vi.fn() } }));
vi.mock("../../lib/api", () => ({ api }));

const row = (over: Partial<ShiftReportWire["transactions"][number]>): ShiftReportWire["transactions"][number] => ({
  id: "t",
  occurred_at: "2026-12-16T05:00:00.000Z",
  patient_name: "Ali Valiyev",
  service_name: "EKG",
  doctor_name: null,
  cashier_name: "Kassir",
  payment_method: "cash",
  kind: "payment",
  amount_uzs: 100_000,
  is_void: false,
  source: "cash_drawer",
  is_encashment: false,
  notes: null,
  ...over,
});

const report: ShiftReportWire = {
  operator_name: "Aziza Karimova",
  opened_at: "2026-12-16T03:00:00.000Z",
  closed_at: null,
  transactions: [
    row({ id: "t1" }),
    row({ id: "t2", kind: "encashment", is_encashment: true, amount_uzs: -60_000, patient_name: null }),
    row({ id: "t3", kind: "refund", source: "safe", amount_uzs: -30_000, patient_name: "Safe Refundee" }),
  ],
  pharmacy_sales: [],
  expenses: [],
  staff: [],
  salary_payouts: [],
  shift_commissions: [],
  totals: {
    revenue: 100_000,
    refunds: 30_000,
    expenses: 0,
    commission_accrued: 0,
    net_profit: 70_000,
    salaries: 0,
    payouts_cash: 0,
    payouts_safe: 0,
    encashment: 60_000,
    total_expense: 0,
  },
};

beforeEach(() => {
  api.get.mockResolvedValue({ clinic: { name: "Shifo" } });
  api.shifts.report.mockReset();
  api.cashier.shiftBreakdown.mockResolvedValue({ cash: { in: 100_000, out: 0, net: 100_000 } });
});

function renderDialog(current: boolean) {
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <ShiftReportDialog request={{ shiftId: "s1", current }} onClose={() => undefined} />
    </QueryClientProvider>,
  );
}

describe("ShiftReportDialog", () => {
  it("is the X report of an open shift; encashments and safe refunds stand apart from the payments", async () => {
    api.shifts.report.mockResolvedValue(report);
    renderDialog(true);
    expect(screen.getByRole("button", { name: /A4 PDF/ }).hasAttribute("disabled")).toBe(true);
    const payments = await screen.findByTestId("report-payments");
    expect(screen.getByText("X-hisobot (oraliq — smena ochiq)")).toBeDefined();
    expect(within(payments).getByText("To‘lovlar va amallar (1)")).toBeDefined();
    expect(within(payments).queryByText("Safe Refundee")).toBeNull();
    const safe = screen.getByTestId("report-safe");
    expect(within(safe).getByText(/Inkassatsiya \(kassadan seyfga\)/)).toBeDefined();
    expect(within(safe).getByText(/Vozvrat \(seyfdan\)/)).toBeDefined();
    expect(screen.getByTestId("report-profit").textContent).toBe("70\u00a0000 so‘m");
    expect(screen.getByRole("button", { name: /A4 PDF/ }).hasAttribute("disabled")).toBe(false);
  });

  it("is the Z report once the shift is closed", async () => {
    api.shifts.report.mockResolvedValue({ ...report, closed_at: "2026-12-16T12:00:00.000Z" });
    renderDialog(false);
    expect(await screen.findByText("Z-hisobot (smena yopildi)")).toBeDefined();
  });

  it("keeps only the drawer's payments in the printout, refunds negative", () => {
    const data = printableShiftReport(
      { ...report, transactions: [...report.transactions, row({ id: "t4", kind: "refund", amount_uzs: 20_000 })] },
      null,
      { name: null },
    );
    expect(data.clinic_name).toBe("Klinika");
    expect(data.transactions.map((t) => [t.kind, t.amount_uzs])).toEqual([
      ["payment", 100_000],
      ["refund", -20_000],
    ]);
  });
});
