import { useQuery } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { Button, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { DRAWER_ENTRY_LABELS, entryLabel } from "../../lib/shifts/ledger-labels";
import { fullMoment } from "../../lib/shifts/moment-format";
import { CASHIER_KEYS } from "../../lib/shifts/query-keys";
import { EncashDialog } from "./encash-dialog";
import { LedgerTypePill, signedAmount } from "./ledger-type-pill";
import { ViewDialog } from "../closable-dialog";

/** "Seyfga o'tmagan naqd": cash taken at the desk and not yet moved to the safe, with its entries. */
export function DrawerPanelDialog({ register, onClose }: { register: CashRegister; onClose: () => void }) {
  const { t } = useTranslation();
  const [encashing, setEncashing] = useState(false);
  const onHand = useQuery({
    queryKey: CASHIER_KEYS.cashOnHand(register),
    queryFn: () => api.cashier.cashOnHand(register),
    refetchInterval: 30_000,
  });
  const entries = useQuery({
    queryKey: CASHIER_KEYS.cashOnHandEntries(register),
    queryFn: () => api.cashier.cashOnHandEntries(register),
    refetchInterval: 30_000,
  });
  const total = onHand.data?.cash_on_hand_uzs ?? 0;
  const rows = entries.data ?? [];

  return (
    <>
      <ViewDialog
        onClose={onClose}
        title={t("cashier.drawer.title", "Seyfga o'tmagan naqd")}
        description={t(
          "cashier.drawer.hint",
          "Kassada yig'ilgan, hali seyfga o'tkazilmagan naqd pul. \"Hammasini seyfga olish\" tugmasi butun summani seyfga o'tkazadi.",
        )}
        widthClass="max-w-4xl"
      >
        <div className="flex flex-wrap items-center justify-between gap-3 rounded-lg border border-border p-4">
          <div>
            <p className="text-xs text-muted-foreground">{t("cashier.drawer.total", "Seyfga o'tmagan jami")}</p>
            <p className={cn("text-2xl font-semibold tabular-nums", total > 0 && "text-amber-600 dark:text-amber-400")}>
              {onHand.isPending ? "..." : `${formatUzs(total)} so'm`}
            </p>
          </div>
          <Button disabled={total <= 0} onClick={() => setEncashing(true)}>
            {t("cashier.drawer.moveAll", "Hammasini seyfga olish")}
          </Button>
        </div>

        <h3 className="text-sm font-semibold">{t("cashier.drawer.entries", "Harakatlar ({{count}})", { count: rows.length })}</h3>
        {entries.isPending ? (
          <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
        ) : rows.length === 0 ? (
          <p className="py-6 text-center text-sm text-muted-foreground">
            {t("cashier.drawer.empty", "Seyfga o'tmagan naqd yo'q")}
          </p>
        ) : (
          <div className="max-h-[45vh] overflow-y-auto">
            <table className="w-full text-sm">
              <thead className="sticky top-0 bg-card">
                <tr className="text-left text-xs text-muted-foreground">
                  <th className="py-2 font-medium">{t("cashier.ledger.date", "Sana")}</th>
                  <th className="py-2 font-medium">{t("cashier.ledger.type", "Turi")}</th>
                  <th className="py-2 font-medium">{t("cashier.ledger.reason", "Sabab / Izoh")}</th>
                  <th className="py-2 font-medium">{t("cashier.ledger.author", "Kim")}</th>
                  <th className="py-2 text-right font-medium">{t("cashier.ledger.amount", "Summa")}</th>
                </tr>
              </thead>
              <tbody>
                {rows.map((entry) => (
                  <tr key={entry.id} className="border-t border-border">
                    <td className="py-2 whitespace-nowrap">{fullMoment(entry.created_at)}</td>
                    <td className="py-2">
                      <LedgerTypePill direction={entry.direction} label={entryLabel(DRAWER_ENTRY_LABELS, entry.ref_type)} />
                    </td>
                    <td className="py-2">{entry.reason ?? "—"}</td>
                    <td className="py-2">{entry.author ?? "—"}</td>
                    <td className="py-2 text-right tabular-nums">{signedAmount(entry.direction, entry.amount_uzs)}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </ViewDialog>
      {encashing && (
        <EncashDialog
          register={register}
          presetAmount={total}
          presetDestination="Seyf"
          available={total}
          onClose={() => setEncashing(false)}
        />
      )}
    </>
  );
}
