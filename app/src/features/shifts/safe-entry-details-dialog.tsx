import { moneyUnit } from "@tulpor/i18n";
import type { SafeEntry } from "@tulpor/api-client";
import { useTranslation } from "react-i18next";
import { entryLabel } from "./ledger-labels";
import { fullMoment } from "./moment-format";
import { DirectionArrow, signedAmount } from "./ledger-type-pill";
import { ViewDialog } from "../../components/closable-dialog";

/** "Batafsil": one safe entry in full. */
export function SafeEntryDetailsDialog({ entry, onClose }: { entry: SafeEntry; onClose: () => void }) {
  const { t, i18n } = useTranslation();
  const rows: [string, string][] = [
    [t("cashier.ledger.amount", "Summa"), `${signedAmount(entry.direction, entry.amount_uzs)} ${moneyUnit(i18n.language)}`],
    [t("cashier.safe.moment", "Sana / Vaqt"), fullMoment(entry.created_at)],
    [
      t("cashier.safe.direction", "Yo'nalish"),
      entry.direction === "in" ? t("cashier.safe.in", "Kirim (qo'shildi)") : t("cashier.safe.out", "Chiqim (olindi)"),
    ],
    [t("cashier.ledger.author", "Kim"), entry.author ?? "—"],
  ];
  return (
    <ViewDialog
      onClose={onClose}
      title={
        <span className="inline-flex items-center gap-2">
          <DirectionArrow direction={entry.direction} className="h-5 w-5" />
          {entryLabel("safe", entry.ref_type, t)}
        </span>
      }
    >
      <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-2 text-sm">
        {rows.map(([label, value]) => (
          <div key={label} className="contents">
            <dt className="text-muted-foreground">{label}</dt>
            <dd className="font-medium">{value}</dd>
          </div>
        ))}
      </dl>
      <div className="text-sm">
        <p className="text-muted-foreground">{t("cashier.ledger.reason", "Sabab / Izoh")}</p>
        <p className="whitespace-pre-wrap">{entry.reason ?? "—"}</p>
      </div>
      <p className="text-xs text-muted-foreground">ID: {entry.ref_id}</p>
    </ViewDialog>
  );
}
