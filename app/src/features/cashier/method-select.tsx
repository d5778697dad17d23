import { FIELD_CLASS } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { CASHIER_METHODS, type CashierMethod } from "./cashier-methods";

/** The payment method of a cashier dialog, among the cashier's methods. */
export function MethodSelect({ label, value, onChange }: { label: string; value: CashierMethod; onChange: (method: CashierMethod) => void }) {
  const { t } = useTranslation();
  return (
    <label className="flex flex-col gap-1.5 text-sm font-medium">
      {label}
      <select className={FIELD_CLASS} value={value} onChange={(event) => onChange(event.target.value as CashierMethod)}>
        {CASHIER_METHODS.map((method) => (
          <option key={method.code} value={method.code}>
            {t(method.labelKey, method.label)}
          </option>
        ))}
      </select>
    </label>
  );
}

/** The method each dialog used last, kept while the page stays loaded. */
const remembered = new Map<string, CashierMethod>();
export const rememberedMethod = (dialog: string): CashierMethod => remembered.get(dialog) ?? "cash";
export const rememberMethod = (dialog: string, method: CashierMethod) => void remembered.set(dialog, method);
