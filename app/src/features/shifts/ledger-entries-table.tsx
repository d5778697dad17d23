import type { DrawerEntry } from "@tulpor/api-client";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { entryLabel, type LedgerBook } from "./ledger-labels";
import { fullMoment } from "./moment-format";
import { LedgerTypePill, signedAmount } from "./ledger-type-pill";

export interface LedgerEntriesTableProps<Entry extends DrawerEntry> {
  pending: boolean;
  rows: readonly Entry[];
  /** Said when there are no rows. */
  emptyText: string;
  /** The entry kinds' names, by ref_type. */
  /** Which book the rows are of, naming their types. */
  book: LedgerBook;
  /** The reason cell's classes. */
  reasonClassName: string;
  /** A last column of buttons, when the entries can be acted on. */
  actions?: { header: string; cell: (entry: Entry) => ReactNode };
}

/** The drawer's and the safe's ledger entries: moment, kind, reason, author and signed amount. */
export function LedgerEntriesTable<Entry extends DrawerEntry>({
  pending,
  rows,
  emptyText,
  book,
  reasonClassName,
  actions,
}: LedgerEntriesTableProps<Entry>) {
  const { t } = useTranslation();
  if (pending) return <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>;
  if (rows.length === 0) return <p className="py-6 text-center text-sm text-muted-foreground">{emptyText}</p>;
  return (
    <div className="max-h-[45vh] overflow-y-auto">
      <table className="w-full text-sm">
        <thead className="sticky top-0 bg-card">
          <tr className="text-left text-xs text-muted-foreground">
            <th className="py-2 font-medium">{t("cashier.ledger.date", "Sana")}</th>
            <th className="py-2 font-medium">{t("cashier.ledger.type", "Turi")}</th>
            <th className="py-2 font-medium">{t("cashier.ledger.reason", "Sabab / Izoh")}</th>
            <th className="py-2 font-medium">{t("cashier.ledger.author", "Kim")}</th>
            <th className="py-2 text-right font-medium">{t("cashier.ledger.amount", "Summa")}</th>
            {actions && <th className="py-2 text-right font-medium">{actions.header}</th>}
          </tr>
        </thead>
        <tbody>
          {rows.map((entry) => (
            <tr key={entry.id} className="border-t border-border">
              <td className="py-2 whitespace-nowrap">{fullMoment(entry.created_at)}</td>
              <td className="py-2">
                <LedgerTypePill direction={entry.direction} label={entryLabel(book, entry.ref_type, t)} />
              </td>
              <td className={reasonClassName}>{entry.reason ?? "—"}</td>
              <td className="py-2">{entry.author ?? "—"}</td>
              <td className="py-2 text-right tabular-nums">{signedAmount(entry.direction, entry.amount_uzs)}</td>
              {actions && <td className="py-2">{actions.cell(entry)}</td>}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
