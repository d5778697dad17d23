import type { ShiftReportData, ShiftReportTransaction } from "./types";

/** A shift with `count` payments whose amounts are 1 000, 2 000, …; the last one cancelled. */
export function shiftWithPayments(count: number): ShiftReportData {
  const transactions: ShiftReportTransaction[] = Array.from({ length: count }, (_, i) => ({
    occurred_at: "2026-12-16T05:30:00.000Z",
    patient_name: `Bemor ${String(i + 1).padStart(2, "0")}`,
    service_name: "Konsultatsiya",
    doctor_name: "Dr. Gʻofurov",
    cashier_name: "Kassir",
    payment_method: "cash",
    amount_uzs: (i + 1) * 1000,
    kind: "payment",
    is_void: i === count - 1,
  }));
  return {
    clinic_name: "Shifo <Klinika> & Co",
    clinic_address: "Toshkent, Oʻzbekiston",
    clinic_phone: "+998 71 200 00 00",
    operator_name: "Озода Тошматова",
    opened_at: "2026-12-16T03:00:00.000Z",
    closed_at: null,
    totals: { revenue: 903_000, total_expense: 150_000, net_profit: 753_000 },
    cash_breakdown: { cash: { in: 903_000, out: 50_000, net: 853_000 }, card: { in: 0, out: 0, net: 0 } },
    transactions,
    expenses: [{ category: "Xoʻjalik", description: "Qogʻoz", recorder_name: "Kassir", amount_uzs: 150_000 }],
    staff: [{ name: "Dr. Gʻofurov", role: "doctor", appointments: 12, queue: 14 }],
    salary_payouts: [{ doctor_name: "Dr. Gʻofurov", net_uzs: 200_000 }],
  };
}
