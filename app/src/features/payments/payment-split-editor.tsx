import { Button, FIELD_CLASS } from "@tulpor/ui-web";
import { groupDigits } from "@tulpor/i18n";
import { Plus, X } from "lucide-react";
import { useCallback, useEffect, useState } from "react";
import { AmountInput } from "./amount-input";
import { useTranslation } from "react-i18next";

/** One part of a split payment. */
export interface PaymentLeg {
  method: string;
  amount_uzs: number;
}

/** The methods a payment can be split over, in the order they are offered. */
export const SPLIT_METHODS: readonly { code: string; labelKey: string; label: string }[] = [
  { code: "cash", labelKey: "reception.desk.method.cash", label: "Naqd" },
  { code: "card", labelKey: "reception.desk.method.card", label: "Plastik" },
  { code: "transfer", labelKey: "reception.desk.method.transfer", label: "O‘tkazma" },
  { code: "humo", labelKey: "reception.desk.method.humo", label: "Humo" },
  { code: "uzcard", labelKey: "reception.desk.method.uzcard", label: "Uzcard" },
  { code: "click", labelKey: "reception.desk.method.click", label: "Click" },
  { code: "payme", labelKey: "reception.desk.method.payme", label: "Payme" },
];

/** The label of a split method; an unknown code is shown as it is. */
export function methodLabel(code: string): string {
  return SPLIT_METHODS.find((method) => method.code === code)?.label ?? code;
}

/** The method of a newly added leg. */
const ADDED_LEG_METHOD = "card";

export function legsSum(legs: readonly PaymentLeg[]): number {
  return legs.reduce((sum, leg) => sum + leg.amount_uzs, 0);
}

/** What is still missing (positive) or paid over (negative); 0 without a target. */
export function legsRemaining(legs: readonly PaymentLeg[], target: number | undefined): number {
  return target === undefined ? 0 : target - legsSum(legs);
}

export interface PaymentSplitEditorProps {
  legs: PaymentLeg[];
  onChange: (legs: PaymentLeg[]) => void;
  /** The amount the legs should add up to. */
  target?: number;
  /** Told whether some leg's field holds text that cannot be read as an amount. */
  onRefused?: (refused: boolean) => void;
}

/** Rows of method and amount, with the sum against the target beneath them. */
export function PaymentSplitEditor({ legs, onChange, target, onRefused }: PaymentSplitEditorProps) {
  const { t, i18n } = useTranslation();
  const [refusedRows, setRefusedRows] = useState<ReadonlySet<number>>(new Set());
  const markRow = useCallback((index: number, refused: boolean) => {
    setRefusedRows((rows) => {
      if (rows.has(index) === refused) return rows;
      const next = new Set(rows);
      if (refused) next.add(index);
      else next.delete(index);
      return next;
    });
  }, []);
  const anyRefused = [...refusedRows].some((index) => index < legs.length);
  useEffect(() => {
    onRefused?.(anyRefused);
  }, [anyRefused, onRefused]);
  const sum = legsSum(legs);
  const remaining = legsRemaining(legs, target);

  const replace = (index: number, leg: PaymentLeg) => onChange(legs.map((old, i) => (i === index ? leg : old)));

  return (
    <div className="flex flex-col gap-2">
      {legs.map((leg, index) => (
        // Legs have no identity of their own; a row is its position.
        <div key={index} className="flex items-center gap-2" data-testid="split-leg">
          <div className="w-36 shrink-0">
            <select
              aria-label={t("reception.split.method", "To'lov turi {{n}}", { n: index + 1 })}
              className={FIELD_CLASS}
              value={leg.method}
              onChange={(event) => replace(index, { ...leg, method: event.target.value })}
            >
              {SPLIT_METHODS.some((method) => method.code === leg.method) ? null : (
                <option value={leg.method}>{leg.method}</option>
              )}
              {SPLIT_METHODS.map((method) => (
                <option key={method.code} value={method.code}>
                  {t(method.labelKey, method.label)}
                </option>
              ))}
            </select>
          </div>
          <div className="min-w-0 flex-1">
            <AmountInput
              label={t("reception.split.amount", "Summa {{n}}", { n: index + 1 })}
              value={leg.amount_uzs}
              onValue={(amount) => replace(index, { ...leg, amount_uzs: amount })}
              onRefused={(refused) => markRow(index, refused)}
            />
          </div>
          {legs.length > 1 && (
            <Button
              variant="ghost"
              size="icon"
              className="shrink-0"
              aria-label={t("reception.split.remove", "To'lov turini olib tashlash")}
              onClick={() => {
                markRow(index, false);
                onChange(legs.filter((_, i) => i !== index));
              }}
            >
              <X className="h-4 w-4" aria-hidden />
            </Button>
          )}
        </div>
      ))}
      <div className="flex flex-wrap items-center justify-between gap-2">
        <Button
          variant="outline"
          size="sm"
          onClick={() => onChange([...legs, { method: ADDED_LEG_METHOD, amount_uzs: Math.max(0, remaining) }])}
        >
          <Plus className="h-4 w-4" aria-hidden />
          {t("reception.split.add", "To'lov turi qo'shish")}
        </Button>
        <p className="text-sm tabular-nums" data-testid="split-summary">
          {t("reception.split.sum", "Jami: {{sum}}", { sum: groupDigits(sum, i18n.language) })}
          {target !== undefined && ` / ${groupDigits(target, i18n.language)}`}
          {remaining !== 0 && " "}
          {remaining > 0 && (
            <span className="text-amber-600 dark:text-amber-400">
              {t("reception.split.missing", "(qoldi {{amount}})", { amount: groupDigits(remaining, i18n.language) })}
            </span>
          )}
          {remaining < 0 && (
            <span className="text-red-600 dark:text-red-400">
              {t("reception.split.over", "(ortiqcha {{amount}})", { amount: groupDigits(-remaining, i18n.language) })}
            </span>
          )}
        </p>
      </div>
    </div>
  );
}
