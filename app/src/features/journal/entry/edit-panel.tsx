import { useMutation, useQuery } from "@tanstack/react-query";
import type { Doctor, EditItemsResult } from "@tulpor/api-client";
import { Button, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { Repeat, Trash2, UserX } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { PinField } from "../../../components/pin-field";
import { api } from "../../../lib/api";
import { toastError } from "../../../lib/toast-error";
import { PaymentSplitEditor } from "../../payments/payment-split-editor";
import {
  editBody, legsOnSplit, newTotal, readMoney, readQuantity, type EditRow, type EditState,
} from "./entry-edit";
import { serviceName } from "./service-name";

export interface EditPanelProps {
  transactionId: string;
  oldTotal: number;
  state: EditState;
  onChange: (state: EditState) => void;
  onSaved: (result: EditItemsResult) => void;
  onCancel: () => void;
  onDeleteAll: () => void;
}

let rowSeq = 0;

/** "Xizmatlarni qayta qurish": services, prices, discounts, doctor and the split of the paid part. */
export function EditPanel({ transactionId, oldTotal, state, onChange, onSaved, onCancel, onDeleteAll }: EditPanelProps) {
  const { t } = useTranslation();
  const [pin, setPin] = useState("");
  const [adding, setAdding] = useState("");
  const [swapping, setSwapping] = useState<string | null>(null);
  const services = useQuery({ queryKey: ["services", "bookable"], queryFn: () => api.services.list() });
  const doctors = useQuery({ queryKey: ["doctors"], queryFn: () => api.doctors.list() });
  const total = newTotal(state.rows);
  const diff = total - oldTotal;
  const doctor = (doctors.data ?? []).find((item: Doctor) => item.id === state.doctorId) ?? null;

  const save = useMutation({
    mutationFn: () => api.transactions.editItems(transactionId, editBody(state, pin)),
    onSuccess: onSaved,
    onError: (error) => toastError(error, t("journal.entry.saveFailed", "Saqlab bo'lmadi")),
  });

  const setRows = (rows: EditRow[]) => onChange({ ...state, rows });
  const patchRow = (key: string, patch: Partial<EditRow>) => setRows(state.rows.map((row) => (row.key === key ? { ...row, ...patch } : row)));
  const findService = (id: string) => (services.data ?? []).find((service) => service.id === id);

  const add = () => {
    const service = findService(adding);
    if (!service) return;
    rowSeq += 1;
    setRows([...state.rows, { key: `new-${rowSeq}`, service_id: service.id, name: serviceName(service), quantity: 1, unit_price_uzs: service.price_uzs, discount_uzs: 0 }]);
    setAdding("");
  };

  const serviceOptions = (placeholder: string) => (
    <>
      <option value="">{placeholder}</option>
      {(services.data ?? []).map((service) => (
        <option key={service.id} value={service.id}>{`${serviceName(service)} — ${t("journal.entry.amount", "{{amount}} so'm", { amount: formatUzs(service.price_uzs) })}`}</option>
      ))}
    </>
  );

  const canSave = state.rows.length > 0 && pin.length >= 4 && !save.isPending;

  return (
    <div className="flex flex-col gap-4 rounded-md border border-primary/40 p-3" data-testid="edit-panel">
      <div className="flex items-center justify-between gap-2">
        <h3 className="font-semibold">{t("journal.edit.title", "Xizmatlarni qayta qurish")}</h3>
        <Button size="sm" variant="ghost" onClick={onCancel}>{t("journal.entry.cancel", "Bekor qilish")}</Button>
      </div>

      <div className="flex flex-wrap items-end gap-2">
        <label className="flex flex-1 flex-col gap-1.5 text-sm font-medium">
          {t("journal.edit.doctor", "Shifokor")}
          <select className={FIELD_CLASS} value={state.doctorId ?? ""} onChange={(event) => onChange({ ...state, doctorId: event.target.value || null })}>
            <option value="">{t("journal.edit.noDoctor", "Shifokorsiz (biriktirilmagan)")}</option>
            {(doctors.data ?? []).map((item) => (
              <option key={item.id} value={item.id}>{`${item.full_name} — ${item.specialization ?? "—"}`}</option>
            ))}
          </select>
        </label>
        <Button variant="outline" size="icon" title={t("journal.edit.removeDoctor", "Shifokorni o'chirish")} aria-label={t("journal.edit.removeDoctor", "Shifokorni o'chirish")} onClick={() => onChange({ ...state, doctorId: null })}>
          <UserX className="h-4 w-4" aria-hidden />
        </Button>
      </div>
      <div className="flex flex-wrap items-center justify-between gap-2 rounded-md bg-muted px-3 py-2 text-sm">
        <span>{doctor ? t("journal.edit.doctorBand", "Dr. {{name}}", { name: doctor.full_name }) : t("journal.edit.noDoctorBand", "Shifokor biriktirilmagan")}</span>
        <span className="font-semibold tabular-nums">{t("journal.entry.amount", "{{amount}} so'm", { amount: formatUzs(total) })}</span>
      </div>

      {state.rows.length === 0 ? (
        <div className="flex flex-col items-start gap-2 rounded-md border border-dashed border-border p-3 text-sm">
          <p>{t("journal.edit.empty", "Hozir xizmatlar bo'sh. Pastdan qo'shing.")}</p>
          <Button variant="danger" size="sm" onClick={onDeleteAll}>
            {t("journal.edit.deleteAll", "Barcha xizmat o'chirildi — tranzaksiyani butunlay o'chirish")}
          </Button>
        </div>
      ) : (
        <ul className="flex flex-col gap-2" data-testid="edit-rows">
          {state.rows.map((row) => (
            <li key={row.key} className="flex flex-col gap-2 rounded-md border border-border p-2" data-testid="edit-row">
              <div className="flex flex-wrap items-end gap-2">
                <span className="min-w-40 flex-1 text-sm font-medium">{row.name}</span>
                <label className="flex flex-col text-xs">
                  {t("journal.edit.quantity", "Soni")}
                  <input className={cn(FIELD_CLASS, "w-20")} inputMode="numeric" aria-label={t("journal.edit.quantity", "Soni")} value={row.quantity} onChange={(event) => patchRow(row.key, { quantity: readQuantity(event.target.value) })} />
                </label>
                <label className="flex flex-col text-xs">
                  {t("journal.edit.unitPrice", "Narx")}
                  <input className={cn(FIELD_CLASS, "w-32")} inputMode="numeric" aria-label={t("journal.edit.unitPrice", "Narx")} value={row.unit_price_uzs} onChange={(event) => patchRow(row.key, { unit_price_uzs: readMoney(event.target.value) })} />
                </label>
                <label className="flex flex-col text-xs">
                  {t("journal.edit.discount", "Chegirma")}
                  <input className={cn(FIELD_CLASS, "w-28")} inputMode="numeric" aria-label={t("journal.edit.discount", "Chegirma")} value={row.discount_uzs} onChange={(event) => patchRow(row.key, { discount_uzs: readMoney(event.target.value) })} />
                </label>
                <Button variant="outline" size="icon" title={t("journal.edit.swap", "Xizmatni almashtirish")} aria-label={t("journal.edit.swap", "Xizmatni almashtirish")} onClick={() => setSwapping(swapping === row.key ? null : row.key)}>
                  <Repeat className="h-4 w-4" aria-hidden />
                </Button>
                <Button variant="outline" size="icon" title={t("journal.edit.removeRow", "Xizmatni o'chirish (hard delete)")} aria-label={t("journal.edit.removeRow", "Xizmatni o'chirish (hard delete)")} onClick={() => setRows(state.rows.filter((item) => item.key !== row.key))}>
                  <Trash2 className="h-4 w-4" aria-hidden />
                </Button>
              </div>
              {swapping === row.key && (
                <label className="flex items-center gap-2 text-sm">
                  {t("journal.edit.swapTo", "Almashtirish →")}
                  <select
                    className={FIELD_CLASS}
                    value=""
                    onChange={(event) => {
                      const service = findService(event.target.value);
                      if (service) patchRow(row.key, { service_id: service.id, name: serviceName(service), unit_price_uzs: service.price_uzs });
                      setSwapping(null);
                    }}
                  >
                    {serviceOptions(t("journal.edit.pickNew", "Yangi xizmatni tanlang..."))}
                  </select>
                </label>
              )}
            </li>
          ))}
        </ul>
      )}

      <div className="flex flex-wrap items-center gap-2">
        <select className={cn(FIELD_CLASS, "flex-1")} aria-label={t("journal.edit.pick", "Xizmatni tanlang...")} value={adding} onChange={(event) => setAdding(event.target.value)}>
          {serviceOptions(t("journal.edit.pick", "Xizmatni tanlang..."))}
        </select>
        <Button variant="outline" disabled={adding === ""} onClick={add}>{t("journal.edit.add", "Qo'shish")}</Button>
      </div>

      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("journal.edit.reason", "Tahrir sababi (ixtiyoriy)")}
        <input className={FIELD_CLASS} maxLength={500} placeholder={t("journal.edit.reasonPlaceholder", "Nima uchun o'zgartirilyapti...")} value={state.reason} onChange={(event) => onChange({ ...state, reason: event.target.value })} />
      </label>

      <div className="flex flex-col gap-1 rounded-md bg-muted p-3">
        <span className="text-xs text-muted-foreground">{t("journal.edit.newTotal", "Yangi jami summa")}</span>
        <span className="text-xl font-semibold tabular-nums" data-testid="edit-new-total">{t("journal.entry.amount", "{{amount}} so'm", { amount: formatUzs(total) })}</span>
        <span className="text-sm">
          {t("journal.edit.oldTotal", "Eski jami: {{old}} so'm", { old: formatUzs(oldTotal) })}
          {" · "}
          <span className={diff >= 0 ? "text-red-600" : "text-emerald-700"}>
            {t("journal.edit.diff", "Farq: {{diff}} so'm", { diff: `${diff >= 0 ? "+" : ""}${formatUzs(diff)}` })}
          </span>
        </span>
      </div>

      <label className="flex items-center gap-2 text-sm font-medium">
        <input
          type="checkbox"
          checked={state.split}
          onChange={(event) => onChange({ ...state, split: event.target.checked, legs: event.target.checked ? legsOnSplit(state.legs, total) : state.legs })}
        />
        {t("journal.edit.split", "Aralash to'lov (naqd + karta/o'tkazma)")}
      </label>
      {state.split && (
        <div className="flex flex-col gap-2">
          <PaymentSplitEditor legs={state.legs} onChange={(legs) => onChange({ ...state, legs })} target={total} />
          <p className="text-xs text-muted-foreground">{t("journal.edit.splitHint", "To'langan = bo'laklar yig'indisi; qolgani qarz bo'lib yoziladi.")}</p>
        </div>
      )}

      <PinField label={t("journal.entry.pin", "Jurnal PIN-kodi")} value={pin} onChange={setPin} onEnter={() => canSave && save.mutate()} />
      <Button disabled={!canSave} onClick={() => save.mutate()}>
        {t("journal.edit.save", "Saqlash ({{total}} so'm)", { total: formatUzs(total) })}
      </Button>
    </div>
  );
}
