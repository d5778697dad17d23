import { useMutation, useQuery } from "@tanstack/react-query";
import { Button, Dialog, cn } from "@tulpor/ui-web";
import type { ReactNode } from "react";
import { formatUzs } from "@tulpor/utils";
import { FileDown, Printer } from "lucide-react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { printShiftReport, type ShiftCashBreakdown, type ShiftReportFormat } from "../../lib/shift-report";
import { toastError } from "../../lib/toast-error";
import { shortMoment as momentText } from "./moment-format";
import { reportRoleLabel } from "./ledger-labels";
import { isDrawerRow, printableShiftReport, type ClinicContact, type ShiftReportWire } from "./shift-report-data";

export interface ShiftReportRequest {
  shiftId: string;
  /** True for the X report of the still open shift. */
  current: boolean;
}

interface ReportProfile {
  clinic: ClinicContact | null;
}

function Section({ title, children, testId }: { title: string; children: ReactNode; testId?: string }) {
  return (
    <section className="flex flex-col gap-2" data-testid={testId}>
      <h3 className="text-sm font-semibold">{title}</h3>
      {children}
    </section>
  );
}

function ReportBody({ report }: { report: ShiftReportWire }) {
  const { t } = useTranslation();
  const som = (amount: number) => t("cashier.report.som", "{{amount}} so‘m", { amount: formatUzs(amount) });
  const totals = report.totals;
  const drawerRows = report.transactions.filter(isDrawerRow);
  const safeRows = report.transactions.filter((row) => !isDrawerRow(row));
  const safePayouts = report.salary_payouts.filter((row) => row.source === "safe");
  const safeExpenses = report.expenses.filter((row) => row.source === "safe");
  const drawerExpenses = report.expenses.filter((row) => row.source !== "safe");
  const staffCount = report.staff.length + (report.operator_name ? 1 : 0);
  const time = (iso: string) => momentText(iso);
  return (
    <div className="flex flex-col gap-4 text-sm">
      <div className="grid grid-cols-3 gap-3">
        {(
          [
            ["revenue", t("cashier.report.revenue", "Umumiy tushum"), totals.revenue, ""],
            ["expense", t("cashier.report.totalExpense", "Rasxot + komissiya"), totals.total_expense, ""],
            ["profit", t("cashier.report.netProfit", "Sof foyda"), totals.net_profit, totals.net_profit >= 0 ? "text-emerald-700" : "text-red-600"],
          ] as const
        ).map(([key, label, amount, tone]) => (
          <div key={key} className="rounded-lg border border-border p-3">
            <p className="text-xs text-muted-foreground">{label}</p>
            <p className={cn("text-lg font-semibold tabular-nums", tone)} data-testid={`report-${key}`}>
              {som(amount)}
            </p>
          </div>
        ))}
      </div>
      {(totals.salaries > 0 || totals.encashment > 0) && (
        <p className="rounded-lg bg-muted px-3 py-2 text-xs">
          {t("cashier.report.movements", "Pul harakati (foydaga kirmaydi):")}{" "}
          {totals.salaries > 0 && t("cashier.report.salaries", "Maosh to‘lovi: {{amount}}", { amount: som(totals.salaries) })}
          {totals.salaries > 0 && totals.payouts_safe > 0 && t("cashier.report.fromSafe", " (seyfdan {{amount}})", { amount: som(totals.payouts_safe) })}
          {totals.encashment > 0 && ` ${t("cashier.report.encashment", "· Inkassatsiya (seyfga): {{amount}}", { amount: som(totals.encashment) })}`}
          {totals.commission_accrued > 0 && ` ${t("cashier.report.commission", "· Ishlangan komissiya: {{amount}}", { amount: som(totals.commission_accrued) })}`}
        </p>
      )}
      <Section title={t("cashier.report.payments", "To‘lovlar va amallar ({{count}})", { count: drawerRows.length })} testId="report-payments">
        {drawerRows.length === 0 ? (
          <p className="text-muted-foreground">
            {t("cashier.report.noPayments", "To‘lov yo‘q")} — {t("cashier.report.noPaymentsHint", "Smenada to‘lov amali bo‘lmagan")}
          </p>
        ) : (
          <table className="w-full tabular-nums">
            <thead className="text-left text-xs text-muted-foreground">
              <tr>
                <th>{t("cashier.report.col.time", "Vaqt")}</th>
                <th>{t("cashier.report.col.patient", "Bemor")}</th>
                <th>{t("cashier.report.col.service", "Xizmat")}</th>
                <th>{t("cashier.report.col.doctor", "Shifokor")}</th>
                <th>{t("cashier.report.col.cashier", "Kassir")}</th>
                <th>{t("cashier.report.col.method", "To‘lov")}</th>
                <th className="text-right">{t("cashier.report.col.amount", "Summa")}</th>
              </tr>
            </thead>
            <tbody>
              {drawerRows.map((row) => (
                <tr key={row.id} className={cn("border-t border-border", row.is_void && "line-through opacity-50")}>
                  <td>{time(row.occurred_at)}</td>
                  <td>{row.patient_name || "—"}</td>
                  <td>{row.service_name || "—"}</td>
                  <td>{row.doctor_name || "—"}</td>
                  <td>{row.cashier_name || "—"}</td>
                  <td>{row.payment_method || "—"}</td>
                  <td className={cn("text-right", row.kind === "refund" ? "text-amber-600" : "text-emerald-700")}>
                    {row.kind === "refund" ? `−${formatUzs(Math.abs(row.amount_uzs))}` : formatUzs(row.amount_uzs)}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </Section>
      {(safeRows.length > 0 || safePayouts.length > 0 || safeExpenses.length > 0) && (
        <Section title={`${t("cashier.report.safe", "Seyf harakatlari")} ${t("cashier.report.safeNote", "(kunlik daromad/foydaga kirmaydi)")}`} testId="report-safe">
          <ul className="flex flex-col gap-1">
            {safeRows.map((row) => (
              <li key={row.id} className="flex justify-between">
                <span>
                  {`${time(row.occurred_at)} · `}
                  {row.is_encashment
                    ? t("cashier.report.safeEncash", "Inkassatsiya (kassadan seyfga)")
                    : row.notes || (row.kind === "refund" ? t("cashier.report.safeRefund", "Vozvrat (seyfdan)") : t("cashier.report.safeOther", "Seyf amali"))}
                </span>
                <span className="tabular-nums">{row.is_encashment ? `→ ${t("cashier.report.toSafe", "seyf")} ${formatUzs(Math.abs(row.amount_uzs))}` : `− ${formatUzs(Math.abs(row.amount_uzs))}`}</span>
              </li>
            ))}
            {safePayouts.map((row) => (
              <li key={row.id} className="flex justify-between">
                <span>{t("cashier.report.safeSalary", "Maosh (seyfdan): {{name}}", { name: row.doctor_name || "—" })}</span>
                <span className="tabular-nums">− {formatUzs(row.net_uzs)}</span>
              </li>
            ))}
            {safeExpenses.map((row) => (
              <li key={row.id} className="flex justify-between">
                <span>
                  {t("cashier.report.safeExpense", "Rasxot (seyfdan): {{category}}", { category: row.category || "—" })}
                  {row.description ? ` — ${row.description}` : ""}
                </span>
                <span className="tabular-nums">− {formatUzs(row.amount_uzs)}</span>
              </li>
            ))}
          </ul>
        </Section>
      )}
      {report.pharmacy_sales.length > 0 && (
        <Section title={t("cashier.report.pharmacy", "Dorixona savdolari ({{count}})", { count: report.pharmacy_sales.length })}>
          <ul>
            {report.pharmacy_sales.map((sale) => (
              <li key={sale.id} className={cn("flex justify-between", sale.is_void && "line-through opacity-50")}>
                <span>{`${time(sale.occurred_at)} · ${sale.patient_name || "—"}`}</span>
                <span className="tabular-nums">{formatUzs(sale.paid_uzs)}</span>
              </li>
            ))}
          </ul>
        </Section>
      )}
      {drawerExpenses.length > 0 && (
        <Section title={t("cashier.report.expenses", "Rasxotlar ({{count}})", { count: drawerExpenses.length })} testId="report-expenses">
          <ul>
            {drawerExpenses.map((row) => (
              <li key={row.id} className="flex justify-between gap-2">
                <span>{`${row.category || "—"} · ${row.description || "—"} · ${row.recorder_name || "—"}`}</span>
                <span className="tabular-nums">−{formatUzs(row.amount_uzs)}</span>
              </li>
            ))}
          </ul>
        </Section>
      )}
      <Section title={t("cashier.report.staff", "Ishlagan xodimlar ({{count}})", { count: staffCount })}>
        {staffCount === 0 ? (
          <p className="text-muted-foreground">
            {t("cashier.report.noStaff", "Xodim aniqlanmadi")} — {t("cashier.report.noStaffHint", "Smena vaqtida qabul yoki navbat amali bo‘lmagan")}
          </p>
        ) : (
          <ul>
            {report.operator_name && <li>{`${report.operator_name} — ${t("cashier.report.operator", "Kassir (navbatchi)")}`}</li>}
            {report.staff.map((person) => (
              <li key={person.name}>
                {t("cashier.report.staffRow", "{{name}} — {{role}} · {{appointments}} qabul · {{queue}} navbat", {
                  name: person.name,
                  role: reportRoleLabel(person.role, t),
                  appointments: person.appointments,
                  queue: person.queue,
                })}
              </li>
            ))}
          </ul>
        )}
      </Section>
    </div>
  );
}

/** The X report of an open shift or the Z report of a closed one, on screen and on paper. */
export function ShiftReportDialog({ request, onClose }: { request: ShiftReportRequest | null; onClose: () => void }) {
  const { t } = useTranslation();
  const shiftId = request?.shiftId ?? "";
  const report = useQuery({
    queryKey: ["shifts", "report", shiftId],
    queryFn: () => api.shifts.report(shiftId) as Promise<ShiftReportWire>,
    enabled: request !== null,
  });
  const breakdown = useQuery({
    queryKey: ["cashier", "shift-breakdown", shiftId],
    queryFn: () => api.cashier.shiftBreakdown(shiftId) as Promise<ShiftCashBreakdown>,
    enabled: request !== null,
  });
  const profile = useQuery({
    queryKey: ["auth", "me"],
    queryFn: () => api.get<ReportProfile>("/api/v1/auth/me"),
    staleTime: 5 * 60_000,
    enabled: request !== null,
  });
  const print = useMutation({
    mutationFn: (format: ShiftReportFormat) => {
      if (!report.data) throw new Error("report");
      return printShiftReport(printableShiftReport(report.data, breakdown.data ?? null, profile.data?.clinic ?? null), format);
    },
    onError: (error) => toastError(error),
  });
  const data = report.data;
  const closed = data ? data.closed_at !== null : request?.current === false;
  const subtitle = data
    ? `${data.operator_name || t("cashier.report.operatorFallback", "Operator")} · ${momentText(data.opened_at)} — ${
        data.closed_at ? momentText(data.closed_at) : t("cashier.report.untilNow", "hozirgacha")
      }`
    : t("app.loading", "Yuklanmoqda…");
  return (
    <Dialog
      open={request !== null}
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={closed ? t("cashier.report.zTitle", "Z-hisobot (smena yopildi)") : t("cashier.report.xTitle", "X-hisobot (oraliq — smena ochiq)")}
      description={subtitle}
      widthClass="max-w-4xl"
      footer={
        <>
          <Button variant="outline" disabled={!data || print.isPending} title={t("cashier.report.a4Title", "A4 hujjat — PDF yuklab olish")} onClick={() => print.mutate("a4")}>
            <FileDown className="h-4 w-4" aria-hidden />
            A4 PDF
          </Button>
          <Button variant="outline" disabled={!data} title={t("cashier.report.80Title", "Termal chek printer 80mm")} onClick={() => print.mutate("80mm")}>
            <Printer className="h-4 w-4" aria-hidden />
            80mm
          </Button>
          <Button variant="outline" disabled={!data} title={t("cashier.report.58Title", "Kichik chek printer 58mm")} onClick={() => print.mutate("58mm")}>
            <Printer className="h-4 w-4" aria-hidden />
            58mm
          </Button>
          <Button variant="outline" onClick={onClose}>
            {t("cashier.shift.close", "Yopish")}
          </Button>
        </>
      }
    >
      {data ? <ReportBody report={data} /> : <p className="text-sm text-muted-foreground">{t("cashier.report.loading", "Hisobot yuklanmoqda…")}</p>}
    </Dialog>
  );
}
