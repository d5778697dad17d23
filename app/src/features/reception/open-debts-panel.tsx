import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { OpenDebtSale } from "@tulpor/api-client";
import { Button, cn } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { ticketCodeText } from "../queue/queue-board";
import { currency } from "./money-text";
import { DEBT_METHODS, openDebtsKey, settledReceipt, type DebtMethod } from "./open-debts";
import type { ReceiptData } from "./receipt";

export interface OpenDebtsPanelProps {
  patientId: string;
  patientName: string;
  cashierName: string | null;
  shiftOpen: boolean;
  /** A sale was paid: the desk shows its receipt. */
  onSettled: (receipt: ReceiptData) => void;
}

/**
 * Today's sales the chosen patient still owes for (a walk-in queued from the board is booked as
 * debt): each is paid here against that debt, never sold a second time.
 */
export function OpenDebtsPanel({ patientId, patientName, cashierName, shiftOpen, onSettled }: OpenDebtsPanelProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [method, setMethod] = useState<DebtMethod>("cash");
  const debts = useQuery({ queryKey: openDebtsKey(patientId), queryFn: () => api.reception.openDebts(patientId) });
  const pay = useMutation({
    mutationFn: (sale: OpenDebtSale) => api.reception.payDebt({ patient_id: patientId, amount_uzs: sale.open_uzs, payment_method: method }),
    onSuccess: (paid, sale) => {
      toast.success(t("reception.desk.debtPaid", "Qarz to‘landi"));
      void queryClient.invalidateQueries({ queryKey: openDebtsKey(patientId) });
      void queryClient.invalidateQueries({ queryKey: ["patients"] });
      onSettled(settledReceipt(sale, paid, method, patientName, cashierName));
    },
    onError: (error) => toastError(error),
  });

  const sales = debts.data?.sales ?? [];
  if (sales.length === 0) return null;
  return (
    <section className="flex flex-col gap-2 rounded-lg border border-amber-400 bg-amber-50 p-3 dark:bg-amber-950/30" data-testid="open-debts" aria-label={t("reception.desk.openDebts", "Bugungi to‘lanmagan xizmatlar")}>
      <h3 className="text-sm font-semibold">{t("reception.desk.openDebts", "Bugungi to‘lanmagan xizmatlar")}</h3>
      <div className="flex gap-1" role="group" aria-label={t("reception.desk.debtMethod", "Qarz to‘lov usuli")}>
        {DEBT_METHODS.map((option) => (
          <button
            key={option.code}
            type="button"
            aria-pressed={method === option.code}
            className={cn("rounded-md border px-2 py-1 text-xs font-medium", method === option.code ? "border-primary text-primary" : "border-border")}
            onClick={() => setMethod(option.code)}
          >
            {t(option.labelKey, option.label)}
          </button>
        ))}
      </div>
      <ul className="flex flex-col gap-2">
        {sales.map((sale) => {
          const ticket = ticketCodeText(sale);
          return (
            <li key={sale.transaction_id} className="flex flex-col gap-1 text-sm" data-testid="open-debt">
              <div className="flex items-baseline justify-between gap-2">
                <span className="font-medium">{sale.lines.map((line) => (line.quantity > 1 ? `${line.name} ×${line.quantity}` : line.name)).join(", ")}</span>
                <span className="font-semibold">{currency(sale.open_uzs)}</span>
              </div>
              {(ticket || sale.doctor_name) && <span className="text-xs text-muted-foreground">{[ticket, sale.doctor_name].filter(Boolean).join(" · ")}</span>}
              <Button size="sm" disabled={pay.isPending || (method === "cash" && !shiftOpen)} onClick={() => pay.mutate(sale)}>
                {t("reception.desk.payDebt", "Qarzni to‘lash")}
              </Button>
            </li>
          );
        })}
      </ul>
      {method === "cash" && !shiftOpen && <p className="text-xs text-amber-800 dark:text-amber-300">{t("reception.desk.shiftClosed", "Smena yopiq. Avval yuqoridan smenani oching.")}</p>}
    </section>
  );
}
