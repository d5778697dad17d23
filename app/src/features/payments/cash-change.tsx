import { FIELD_CLASS } from "@tulpor/ui-web";
import { formatUzs, readAmount } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";

/** What to hand back when the cash received exceeds the amount due; 0 otherwise. */
export function changeDue(received: number, due: number): number {
  return Math.max(0, received - due);
}

/**
 * "Qaytim": the cash the patient handed over and, when it is more than the amount due, the
 * change to give back. Only shown; nothing of it is sent.
 */
export function CashChange({ due }: { due: number }) {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const reading = readAmount(text);
  const received = reading.ok ? reading.value : 0;
  const change = changeDue(received, due);
  return (
    <div className="flex flex-wrap items-end gap-3 rounded-lg border border-dashed border-border px-3 py-2" data-testid="cash-change">
      <label className="flex flex-col gap-1 text-sm font-medium">
        {t("cashier.page.change.received", "Mijoz bergan naqd")}
        <input className={FIELD_CLASS} inputMode="numeric" autoComplete="off" value={text} onChange={(event) => setText(event.target.value)} />
      </label>
      {change > 0 && (
        <p className="pb-2 text-base font-semibold text-emerald-700 dark:text-emerald-400" role="status">
          {t("cashier.page.change.give", "Qaytim: {{amount}} so'm", { amount: formatUzs(change) })}
        </p>
      )}
    </div>
  );
}
