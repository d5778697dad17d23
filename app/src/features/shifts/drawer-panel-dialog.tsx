import { moneyUnit } from "@tulpor/i18n";
import { SAFE_DESTINATION } from "./encash-destinations";
import { useQuery } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { Button, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { CASHIER_KEYS } from "./query-keys";
import { EncashDialog } from "./encash-dialog";
import { ViewDialog } from "../../components/closable-dialog";
import { LedgerEntriesTable } from "./ledger-entries-table";

/** "Seyfga o'tmagan naqd": cash taken at the desk and not yet moved to the safe, with its entries. */
export function DrawerPanelDialog({ register, onClose }: { register: CashRegister; onClose: () => void }) {
  const { t, i18n } = useTranslation();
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
              {onHand.isPending ? "..." : `${formatUzs(total)} ${moneyUnit(i18n.language)}`}
            </p>
          </div>
          <Button disabled={total <= 0} onClick={() => setEncashing(true)}>
            {t("cashier.drawer.moveAll", "Hammasini seyfga olish")}
          </Button>
        </div>

        <h3 className="text-sm font-semibold">{t("cashier.drawer.entries", "Harakatlar ({{count}})", { count: rows.length })}</h3>
        <LedgerEntriesTable
          pending={entries.isPending}
          rows={rows}
          emptyText={t("cashier.drawer.empty", "Seyfga o'tmagan naqd yo'q")}
          book="drawer"
          reasonClassName="py-2"
        />
      </ViewDialog>
      {encashing && (
        <EncashDialog
          register={register}
          presetAmount={total}
          presetDestination={SAFE_DESTINATION}
          available={total}
          onClose={() => setEncashing(false)}
        />
      )}
    </>
  );
}
