import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { CashRegister } from "@tulpor/api-client";
import { FIELD_CLASS, TextField } from "@tulpor/ui-web";
import { readAmount } from "@tulpor/utils";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { FormDialog } from "../../components/closable-dialog";
import { MoneyField } from "../../components/money-field";
import { PinField } from "../../components/pin-field";
import { api } from "../../lib/api";
import { messageOr } from "../../lib/error-text";
import { isPinComplete } from "../shifts/pin-digits";
import { refreshCashierReads } from "../shifts/query-keys";
import { SourcePicker, type CashierSource } from "./source-picker";

const EXPENSE_METHODS = [
  { code: "cash", labelKey: "reception.desk.method.cash", label: "Naqd" },
  { code: "card", labelKey: "reception.desk.method.card", label: "Plastik" },
  { code: "transfer", labelKey: "reception.desk.method.transfer", label: "O‘tkazma" },
  { code: "click", labelKey: "reception.desk.method.click", label: "Click" },
  { code: "payme", labelKey: "reception.desk.method.payme", label: "Payme" },
] as const;

interface ExpenseCategory {
  id: string;
  name_i18n?: Record<string, string> | null;
}

/** A category's name: "uz-Latn", else "uz", else "en", else the fallback. */
export function categoryName(names: Record<string, string> | null | undefined, fallback: string): string {
  return names?.["uz-Latn"] || names?.uz || names?.en || fallback;
}

/** "Yangi rasxot": an expense paid from the drawer or the safe; its error stays in the dialog. */
export function ExpenseDialog({ register, onClose }: { register: CashRegister; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [amountText, setAmountText] = useState("");
  const [categoryId, setCategoryId] = useState("");
  const [method, setMethod] = useState<string>("cash");
  const [description, setDescription] = useState("");
  const [source, setSource] = useState<CashierSource>("cash_drawer");
  const [pin, setPin] = useState("");
  const reading = readAmount(amountText);
  const amount = Math.max(0, reading.ok ? reading.value : 0);

  const categories = useQuery({
    queryKey: ["catalog", "expense-categories"],
    queryFn: () => api.get<ExpenseCategory[] | { items: ExpenseCategory[] }>("/api/v1/catalog/expense-categories"),
    select: (answer) => (Array.isArray(answer) ? answer : answer.items),
  });

  const save = useMutation({
    mutationFn: async () => {
      // Cash leaves the drawer or the safe: the shift's PIN first.
      await api.shifts.verifyActivePin(pin, register);
      return api.cashier.createExpense({
        amount_uzs: amount,
        ...(description.trim() === "" ? {} : { description: description.trim() }),
        ...(categoryId === "" ? {} : { category_id: categoryId }),
        payment_method: method,
        source,
        register,
      });
    },
    onSuccess: async () => {
      onClose();
      await refreshCashierReads(queryClient, true);
    },
    onError: () => setPin(""),
  });

  return (
    <FormDialog
      onClose={onClose}
      title={t("cashier.page.expense.title", "Yangi rasxot")}
      description={t("cashier.page.expense.hint", "Rasxot summasi, turi va izohini kiriting.")}
      submitLabel={save.isPending ? t("cashier.page.saving", "Saqlanmoqda...") : t("cashier.page.save", "Saqlash")}
      submitDisabled={amount <= 0 || !isPinComplete(pin) || save.isPending}
      onSubmit={() => save.mutate()}
    >
      <MoneyField label={t("cashier.page.expense.amount", "Summa (UZS)")} value={amountText} reading={reading} onChange={setAmountText} />
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.page.expense.category", "Kategoriya")}
        <select className={FIELD_CLASS} value={categoryId} onChange={(event) => setCategoryId(event.target.value)}>
          <option value="">{t("cashier.page.expense.choose", "Tanlang")}</option>
          {(categories.data ?? []).map((category) => (
            <option key={category.id} value={category.id}>
              {categoryName(category.name_i18n, t("cashier.page.expense.category", "Kategoriya"))}
            </option>
          ))}
        </select>
      </label>
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("cashier.page.debt.method", "To'lov usuli")}
        <select className={FIELD_CLASS} value={method} onChange={(event) => setMethod(event.target.value)}>
          {EXPENSE_METHODS.map((m) => (
            <option key={m.code} value={m.code}>
              {t(m.labelKey, m.label)}
            </option>
          ))}
        </select>
      </label>
      <TextField
        label={t("cashier.page.debt.notes", "Izoh")}
        placeholder={t("cashier.page.expense.notesPlaceholder", "Sabab, kontragent va h.k.")}
        value={description}
        onChange={(event) => setDescription(event.target.value)}
      />
      <SourcePicker value={source} onChange={setSource} amount={amount} />
      <PinField label={t("cashier.encash.pin", "Navbatchi PIN *")} value={pin} onChange={setPin} />
      {save.isError && (
        <p className="text-sm text-red-600 dark:text-red-400" role="alert">
          {messageOr(save.error, t("cashier.wrongPin", "Noto'g'ri PIN"))}
        </p>
      )}
    </FormDialog>
  );
}
