import { FIELD_CLASS, cn } from "@tulpor/ui-web";
import { formatUzs, readNonNegativeWhole } from "@tulpor/utils";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { banknoteTotal, DENOMINATIONS, denominationLabel } from "./denominations";

/** Counts the drawer banknote by banknote and reports every change of the total. */
export function DenominationCounter({ onTotalChange }: { onTotalChange: (total: number) => void }) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState<Record<number, string>>({});
  const counts = Object.fromEntries(DENOMINATIONS.map((value) => [value, readNonNegativeWhole(typed[value] ?? "")]));
  const total = banknoteTotal(counts);

  useEffect(() => {
    onTotalChange(total);
  }, [total, onTotalChange]);

  return (
    <table className="w-full text-sm" data-testid="denomination-counter">
      <thead>
        <tr className="text-left text-xs text-muted-foreground">
          <th className="py-1 font-medium">{t("cashier.shift.banknote", "Kupura")}</th>
          <th className="py-1 font-medium">{t("cashier.shift.count", "Soni")}</th>
          <th className="py-1 text-right font-medium">{t("cashier.shift.rowTotal", "Jami")}</th>
        </tr>
      </thead>
      <tbody>
        {DENOMINATIONS.map((value) => {
          const rowSum = value * (counts[value] ?? 0);
          const label = denominationLabel(value);
          return (
            <tr key={value} className="border-t border-border">
              <td className="py-1 font-medium">{label}</td>
              <td className="py-1 pr-3">
                <input
                  className={cn(FIELD_CLASS, "h-8 max-w-28")}
                  inputMode="numeric"
                  placeholder="0"
                  aria-label={label}
                  value={typed[value] ?? ""}
                  onChange={(event) => {
                    const text = event.target.value.replace(/\D/g, "");
                    setTyped((current) => ({ ...current, [value]: text }));
                  }}
                />
              </td>
              <td className="py-1 text-right tabular-nums">{rowSum === 0 ? "—" : formatUzs(rowSum)}</td>
            </tr>
          );
        })}
        <tr className="border-t-2 border-border font-semibold">
          <td className="py-2" colSpan={2}>
            {t("cashier.shift.grandTotal", "JAMI")}
          </td>
          <td className="py-2 text-right tabular-nums" data-testid="denomination-total">
            {t("cashier.shift.amountSom", "{{amount}} so'm", { amount: formatUzs(total) })}
          </td>
        </tr>
      </tbody>
    </table>
  );
}
