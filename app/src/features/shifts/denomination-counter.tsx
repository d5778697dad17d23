import { MONEY_MAX_UZS, formatUzs, readAmount } from "@tulpor/utils";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { MoneyField } from "../../components/money-field";
import { banknoteTotal, DENOMINATIONS, denominationLabel } from "./denominations";

/**
 * Counts the drawer banknote by banknote and reports every change of the total; null while a count
 * is refused (letters, a fraction, a negative count), so the closing waits for a readable count.
 */
export function DenominationCounter({ onTotalChange }: { onTotalChange: (total: number | null) => void }) {
  const { t } = useTranslation();
  const [typed, setTyped] = useState<Record<number, string>>({});
  // A row's sum stays within the money maximum.
  const readings = Object.fromEntries(
    DENOMINATIONS.map((value) => [value, readAmount(typed[value] ?? "", { max: Math.floor(MONEY_MAX_UZS / value) })]),
  );
  const counts = Object.fromEntries(
    DENOMINATIONS.map((value) => {
      const reading = readings[value];
      return [value, reading?.ok ? reading.value : 0];
    }),
  );
  const refused = Object.values(readings).some((reading) => !reading.ok);
  const total = banknoteTotal(counts);
  const reported = refused ? null : total;

  useEffect(() => {
    onTotalChange(reported);
  }, [reported, onTotalChange]);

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
                <MoneyField
                  label={<span className="sr-only">{label}</span>}
                  inputClassName="h-8 max-w-28"
                  placeholder="0"
                  reading={readings[value] ?? readAmount("")}
                  value={typed[value] ?? ""}
                  onChange={(text) => setTyped((current) => ({ ...current, [value]: text }))}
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
