import { moneyUnit } from "@tulpor/i18n";
import { useQuery } from "@tanstack/react-query";
import type { CashRegister, SafeEntry } from "@tulpor/api-client";
import { Button, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { SAFE_ADMIN_ROLES } from "./ledger-labels";
import { CASHIER_KEYS } from "./query-keys";
import { useAuth } from "../../providers/auth-context";
import { SafeDepositDialog } from "./safe-deposit-dialog";
import { SafeEntryDeleteDialog } from "./safe-entry-delete-dialog";
import { SafeEntryDetailsDialog } from "./safe-entry-details-dialog";
import { ViewDialog } from "../../components/closable-dialog";
import { LedgerEntriesTable } from "./ledger-entries-table";

type SubDialog = { kind: "add" } | { kind: "edit" | "details" | "delete"; entry: SafeEntry } | null;

/** "Seyf": the safe's balance and its last 200 entries; administrators edit and remove manual deposits. */
export function SafePanelDialog({ register, onClose }: { register: CashRegister; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const { role } = useAuth();
  const [sub, setSub] = useState<SubDialog>(null);
  const balance = useQuery({
    queryKey: CASHIER_KEYS.safeBalance(register),
    queryFn: () => api.cashier.safeBalance(register),
    refetchInterval: 30_000,
  });
  const entries = useQuery({
    queryKey: CASHIER_KEYS.safeEntries(register),
    queryFn: () => api.cashier.safeEntries(200, register),
    refetchInterval: 30_000,
  });
  const rows = entries.data ?? [];
  const isAdmin = SAFE_ADMIN_ROLES.includes(role);
  const b = balance.data;
  const som = (amount: number | undefined) => (amount === undefined ? "..." : `${formatUzs(amount)} ${moneyUnit(i18n.language)}`);

  return (
    <>
      <ViewDialog
        onClose={onClose}
        title={register === "inpatient" ? t("cashier.safe.titleInpatient", "Seyf (statsionar)") : t("cashier.safe.title", "Seyf")}
        description={t(
          "cashier.safe.hint",
          "Kassadan inkasatsiya qilingan va qo'lda qo'shilgan pul. Maosh, vozvrat va rasxotlar shu yerdan olinishi mumkin.",
        )}
        widthClass="max-w-5xl"
      >
        <div className="grid gap-3 sm:grid-cols-3" data-testid="safe-balance">
          <div className="rounded-lg border border-border p-3">
            <p className="text-xs text-muted-foreground">{t("cashier.safe.balance", "Joriy balans")}</p>
            <p
              className={cn(
                "text-xl font-semibold tabular-nums",
                b !== undefined && b.safe_balance_uzs < 0 && "text-red-600 dark:text-red-400",
              )}
            >
              {som(b?.safe_balance_uzs)}
            </p>
          </div>
          <div className="rounded-lg border border-border p-3">
            <p className="text-xs text-muted-foreground">{t("cashier.safe.totalIn", "Jami kirim")}</p>
            <p className="text-xl font-semibold tabular-nums">{som(b?.total_in_uzs)}</p>
            {b && (
              <p className="text-xs text-muted-foreground">
                {t("cashier.safe.totalInParts", "Inkasatsiya {{encashed}} + qo'lda {{manual}}", {
                  encashed: formatUzs(b.encashed_total_uzs),
                  manual: formatUzs(b.manual_deposited_uzs),
                })}
              </p>
            )}
          </div>
          <div className="rounded-lg border border-border p-3">
            <p className="text-xs text-muted-foreground">{t("cashier.safe.totalOut", "Jami chiqim")}</p>
            <p className="text-xl font-semibold tabular-nums">{som(b?.withdrawn_from_safe_uzs)}</p>
          </div>
        </div>

        <div className="flex items-center justify-between">
          <h3 className="text-sm font-semibold">{t("cashier.safe.entries", "Amaliyotlar ({{count}})", { count: rows.length })}</h3>
          <Button size="sm" onClick={() => setSub({ kind: "add" })}>
            {t("cashier.safe.addButton", "Pul qo'shish")}
          </Button>
        </div>

        <LedgerEntriesTable
          pending={entries.isPending}
          rows={rows}
          emptyText={t("cashier.safe.empty", "Seyfda hali amaliyot yo'q")}
          book="safe"
          reasonClassName="max-w-xs truncate py-2"
          actions={{
            header: t("cashier.safe.actions", "Amallar"),
            cell: (entry) => (
              <div className="flex justify-end gap-1">
                <Button size="sm" variant="ghost" onClick={() => setSub({ kind: "details", entry })}>
                  {t("cashier.safe.details", "Batafsil")}
                </Button>
                {isAdmin && entry.ref_type === "manual_deposit" && (
                  <>
                    <Button size="sm" variant="ghost" onClick={() => setSub({ kind: "edit", entry })}>
                      {t("cashier.safe.edit", "Tahrirlash")}
                    </Button>
                    <Button size="sm" variant="ghost" className="text-red-600" onClick={() => setSub({ kind: "delete", entry })}>
                      {t("cashier.safe.delete", "O'chirish")}
                    </Button>
                  </>
                )}
              </div>
            ),
          }}
        />
      </ViewDialog>
      {sub?.kind === "add" && <SafeDepositDialog register={register} onClose={() => setSub(null)} />}
      {sub?.kind === "edit" && <SafeDepositDialog register={register} entry={sub.entry} onClose={() => setSub(null)} />}
      {sub?.kind === "details" && <SafeEntryDetailsDialog entry={sub.entry} onClose={() => setSub(null)} />}
      {sub?.kind === "delete" && <SafeEntryDeleteDialog entry={sub.entry} onClose={() => setSub(null)} />}
    </>
  );
}
