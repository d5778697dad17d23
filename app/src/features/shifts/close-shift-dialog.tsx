import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { ActiveShift } from "@tulpor/api-client";
import { Button, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { formatUzs, readAmount } from "@tulpor/utils";
import { useCallback, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { cashDifference, type CashDifferenceKind } from "./cash-difference";
import { SHIFT_KEYS, refreshAfterShiftChange } from "./query-keys";
import { toastError } from "../../lib/toast-error";
import { DenominationCounter } from "./denomination-counter";
import { FormDialog } from "../../components/closable-dialog";
import { MoneyField } from "../../components/money-field";
import { breakdownText, expectedCashBreakdown, type ExpectedCashPart } from "./expected-cash-breakdown";

type CountMode = "simple" | "banknotes";

const DIFF_CLASSES: Record<CashDifferenceKind, string> = {
  even: "text-emerald-600 dark:text-emerald-400",
  over: "text-amber-600 dark:text-amber-400",
  short: "text-red-600 dark:text-red-400",
};

export interface CloseShiftDialogProps {
  shift: ActiveShift;
  onClose: () => void;
  /** Called with the closed shift's id after the server accepted the closing. */
  onClosed: (shiftId: string) => void;
}

/** "Smenani yopish": counted cash against the expected cash, with a reason for any difference. */
export function CloseShiftDialog({ shift, onClose, onClosed }: CloseShiftDialogProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const expectedRead = useQuery({
    queryKey: SHIFT_KEYS.expectedCash(shift.id),
    queryFn: () => api.shifts.expectedCash(shift.id),
    staleTime: 0,
  });

  const [mode, setMode] = useState<CountMode>("simple");
  const [typedCounted, setTypedCounted] = useState<string | null>(null);
  const [banknotes, setBanknotes] = useState<number | null>(0);
  const [note, setNote] = useState("");
  const onBanknotes = useCallback((total: number | null) => setBanknotes(total), []);

  const expected = expectedRead.data?.expected_cash_uzs ?? shift.opening_cash_uzs ?? 0;
  // Until something is typed, the counted field holds the expected amount, so a shift is never
  // closed at 0 by oversight.
  const countedText = typedCounted ?? (expectedRead.data ? String(expectedRead.data.expected_cash_uzs) : "");
  const countedReading = readAmount(countedText);
  // null while the typed amount or a banknote count is refused: nothing is sent then.
  const countedOrNull = mode === "simple" ? (countedReading.ok ? countedReading.value : null) : banknotes;
  const counted = countedOrNull ?? 0;
  const difference = cashDifference(counted, expected);
  const hasDifference = difference.kind !== "even";
  const noteMissing = hasDifference && note.trim() === "";
  const partLabels: Record<ExpectedCashPart, string> = {
    opening: t("cashier.shift.partOpening", "Boshlang'ich"),
    carried: t("cashier.shift.partCarried", "Oldingi smenalardan"),
    cashIn: t("cashier.shift.partCashIn", "Naqd kirim"),
    cashOut: t("cashier.shift.partCashOut", "Naqd chiqim"),
    encashed: t("cashier.shift.partEncashed", "Inkasatsiya"),
    adjustments: t("cashier.shift.partAdjustments", "Tuzatish"),
    other: t("cashier.shift.partOther", "Boshqa"),
  };
  const breakdown = expectedRead.data ? expectedCashBreakdown(expectedRead.data) : null;

  const close = useMutation({
    mutationFn: () => {
      if (countedOrNull === null) throw new Error(t("cashier.shift.countedRefused", "Sanalgan summani tekshiring"));
      return api.shifts.close(shift.id, {
        actual_cash_uzs: countedOrNull,
        ...(note.trim() === "" ? {} : { closing_notes: note.trim() }),
      });
    },
    onSuccess: async () => {
      toast.success(t("cashier.shift.closedToast", "Smena yopildi"));
      onClosed(shift.id);
      await refreshAfterShiftChange(queryClient);
    },
    onError: (error) => toastError(error),
  });

  const disabled = expectedRead.isPending || close.isPending || noteMissing || countedOrNull === null;
  const placeholder =
    difference.kind === "short"
      ? t("cashier.shift.notePlaceholderShort", "Yetishmagan pul sababi…")
      : difference.kind === "over"
        ? t("cashier.shift.notePlaceholderOver", "Ortiqcha pul sababi…")
        : t("cashier.shift.notePlaceholderEven", "Masalan: kichik chegirma");

  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.shift.closeShift", "Smenani yopish")}
      description={t("cashier.shift.closeHint", "Kutilgan summa hisobotdan, sizdagi naqd haqiqiy kassada bor pul.")}
      widthClass="max-w-xl"
      submitLabel={t("cashier.shift.close", "Yopish")}
      submitVariant={hasDifference ? "danger" : "primary"}
      submitDisabled={disabled}
      onSubmit={() => close.mutate()}
    >
      <div className="rounded-lg border border-border bg-muted/40 p-3" data-testid="expected-cash">
        <p className="text-xs text-muted-foreground">{t("cashier.shift.expected", "Kutilgan kassa qoldigi")}</p>
        <p className="text-xl font-semibold tabular-nums">
          {expectedRead.isPending ? "..." : t("cashier.shift.amountSom", "{{amount}} so'm", { amount: formatUzs(expected) })}
        </p>
        {breakdown && (
          <p className="text-xs text-muted-foreground tabular-nums" data-testid="expected-cash-parts">
            {breakdownText(breakdown.terms, partLabels)}
          </p>
        )}
        {breakdown && breakdown.openingDiff !== 0 && (
          <p className="text-xs text-amber-700 tabular-nums dark:text-amber-400" data-testid="opening-diff">
            {t("cashier.shift.openingDiffLine", "Ochilishdagi farq: {{amount}} so'm", {
              amount: `${breakdown.openingDiff > 0 ? "+" : ""}${formatUzs(breakdown.openingDiff)}`,
            })}
          </p>
        )}
      </div>

      <div className="flex gap-2" role="tablist">
        {(
          [
            ["simple", t("cashier.shift.modeSimple", "Oddiy kiritish")],
            ["banknotes", t("cashier.shift.modeBanknotes", "Kupura bo'yicha sanash")],
          ] as const
        ).map(([value, label]) => (
          <Button
            key={value}
            role="tab"
            aria-selected={mode === value}
            size="sm"
            variant={mode === value ? "primary" : "outline"}
            onClick={() => setMode(value)}
          >
            {label}
          </Button>
        ))}
      </div>

      {mode === "simple" ? (
        <MoneyField
          label={t("cashier.shift.counted", "Sizdagi naqd pul (so'm)")}
          value={countedText}
          reading={countedReading}
          onChange={setTypedCounted}
        />
      ) : (
        <DenominationCounter onTotalChange={onBanknotes} />
      )}

      <div className="flex items-center justify-between rounded-lg border border-border px-3 py-2" data-testid="cash-difference">
        <span className="text-sm font-medium">{t("cashier.shift.difference", "Farq")}</span>
        <span className={cn("font-semibold tabular-nums", DIFF_CLASSES[difference.kind])}>{difference.text}</span>
      </div>

      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {hasDifference
          ? t("cashier.shift.noteRequired", "Izoh — farq sababi majburiy")
          : t("cashier.shift.noteOptional", "Izoh (ixtiyoriy)")}
        <textarea
          className={cn(FIELD_CLASS, "h-20 py-2", noteMissing && "border-red-500")}
          placeholder={placeholder}
          aria-invalid={noteMissing}
          value={note}
          onChange={(event) => setNote(event.target.value)}
        />
      </label>
      {noteMissing && (
        <p className="text-sm text-red-600 dark:text-red-400" role="alert">
          {t("cashier.shift.noteMissing", "Naqd farqi bor — yopish uchun sababini yozing.")}
        </p>
      )}
    </FormDialog>
  );
}
