import type { ShiftReportData } from "../../../lib/shift-report";

const HOUR_MS = 60 * 60 * 1000;

/**
 * The made-up shift the settings dialog prints as a sample: an eight-hour shift ending `now`,
 * with a few payments (one refund, one cancelled), an expense, the staff and a salary payout, so
 * every section of the report has something to show.
 */
export function sampleShiftReport(clinicName: string, now: Date): ShiftReportData {
  const at = (hoursBeforeEnd: number) => new Date(now.getTime() - hoursBeforeEnd * HOUR_MS).toISOString();
  const payment = (hoursBeforeEnd: number, patient: string, service: string, method: string, amount: number, kind = "payment", isVoid = false) => ({
    occurred_at: at(hoursBeforeEnd),
    patient_name: patient,
    service_name: service,
    doctor_name: "Soliev D.",
    cashier_name: "Azamat S.",
    payment_method: method,
    amount_uzs: amount,
    kind,
    is_void: isVoid,
  });
  return {
    clinic_name: clinicName,
    clinic_address: "Toshkent sh., Chilonzor 1",
    clinic_phone: "+998 71 200 00 00",
    operator_name: "Test Navbatchi",
    opened_at: at(8),
    closed_at: now.toISOString(),
    totals: { revenue: 510_000, total_expense: 95_000, net_profit: 365_000 },
    cash_breakdown: {
      cash: { in: 280_000, out: 50_000, net: 230_000 },
      card: { in: 150_000, out: 0, net: 150_000 },
      click: { in: 80_000, out: 0, net: 80_000 },
    },
    transactions: [
      payment(7, "Test Bemor", "Konsultatsiya", "cash", 150_000),
      payment(6, "Karimov A.", "Lab tahlil", "card", 150_000),
      payment(4, "Valiyeva M.", "Tahlil", "click", 80_000),
      payment(3, "Karimov A.", "Lab tahlil", "cash", -50_000, "refund"),
      payment(2, "Rahimov B.", "Konsultatsiya", "cash", 130_000),
      payment(1, "Rahimov B.", "Konsultatsiya", "cash", 100_000, "payment", true),
    ],
    expenses: [{ category: "Xo'jalik", description: "Chek qog'ozi", recorder_name: "Azamat S.", amount_uzs: 45_000 }],
    staff: [
      { name: "Soliev D.", role: "doctor", appointments: 6, queue: 7 },
      { name: "Azamat S.", role: "cashier", appointments: 0, queue: 0 },
    ],
    salary_payouts: [{ doctor_name: "Soliev D.", net_uzs: 50_000 }],
  };
}
