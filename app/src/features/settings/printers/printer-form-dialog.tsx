import { useMutation, useQueryClient } from "@tanstack/react-query";
import type { PrinterConnection, PrinterEncoding, PrinterPurpose, ThermalPrinter } from "@tulpor/api-client";
import { FIELD_CLASS, TextField } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { FormDialog } from "../../../components/closable-dialog";
import { api } from "../../../lib/api";
import { toastError } from "../../../lib/toast-error";
import { CheckField, ChoiceButtons } from "./form-parts";
import { applyPreset, canSavePrinter, formOfPrinter, newPrinterForm, printerBody, type PrinterForm } from "./printer-form";
import { PRINTER_PRESETS, getPresetByKey, presetLabel } from "./printer-presets";

export const PRINTERS_QUERY_KEY = ["thermal-printers"] as const;

const PURPOSES: { value: PrinterPurpose; label: string }[] = [
  { value: "receipt", label: "Chek" },
  { value: "queue", label: "Navbat" },
  { value: "report", label: "Hisobot" },
  { value: "label", label: "Yorliq" },
];
const CONNECTIONS: { value: PrinterConnection; label: string; note: string }[] = [
  { value: "lan", label: "LAN (Tarmoq)", note: "Dialogsiz chop etish, IP manzil va port orqali" },
  { value: "usb", label: "USB", note: "Hozircha brauzer chop etish oynasi orqali" },
  { value: "bluetooth", label: "Bluetooth", note: "Ko'chma printerlar uchun" },
];
const ENCODINGS: { value: PrinterEncoding; label: string }[] = [
  { value: "CP1251", label: "CP1251 — Kirill (tavsiya)" },
  { value: "UTF-8", label: "UTF-8 — Zamonaviy printerlar" },
  { value: "CP866", label: "CP866 — Eski DOS" },
];

/** "Yangi printer" / "Printer tahrir": a server printer's record. */
export function PrinterFormDialog({ printer, onClose }: { printer?: ThermalPrinter; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [form, setForm] = useState<PrinterForm>(() => (printer ? formOfPrinter(printer) : newPrinterForm()));
  const set = <K extends keyof PrinterForm>(key: K, value: PrinterForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const preset = getPresetByKey(form.preset_key);
  const purposeLabel = PURPOSES.find((p) => p.value === form.purpose)?.label ?? form.purpose;

  const save = useMutation({
    mutationFn: async () => {
      const body = printerBody(form);
      if (printer) await api.printers.update(printer.id, body);
      else await api.printers.create(body);
    },
    onSuccess: async () => {
      toast.success(printer ? t("printers.form.saved", "Saqlandi") : t("printers.form.added", "Qo'shildi"));
      onClose();
      await queryClient.invalidateQueries({ queryKey: PRINTERS_QUERY_KEY });
    },
    onError: (error) => toastError(error),
  });

  return (
    <FormDialog
      onClose={onClose}
      widthClass="max-w-2xl"
      title={printer ? t("printers.form.editTitle", "Printer tahrir") : t("printers.form.newTitle", "Yangi printer")}
      description={t("printers.form.description", "Tarmoq printer'ining IP manzili va port'ini kiriting.")}
      submitLabel={t("printers.form.save", "Saqlash")}
      submitDisabled={!canSavePrinter(form) || save.isPending}
      onSubmit={() => save.mutate()}
    >
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("printers.form.preset", "Preset (tezkor tanlov)")}
        <select
          className={FIELD_CLASS}
          value={form.preset_key}
          onChange={(e) => {
            const chosen = getPresetByKey(e.target.value);
            setForm((f) => (chosen ? applyPreset(f, chosen) : { ...f, preset_key: "" }));
          }}
        >
          <option value="">{t("printers.form.noPreset", "— Tanlanmagan (qo‘lda sozlash) —")}</option>
          <optgroup label={t("printers.form.recommended", "Tavsiya etilgan")}>
            {PRINTER_PRESETS.filter((p) => p.recommended).map((p) => (
              <option key={p.key} value={p.key}>
                {presetLabel(p)}
              </option>
            ))}
          </optgroup>
          <optgroup label={t("printers.form.others", "Boshqa")}>
            {PRINTER_PRESETS.filter((p) => !p.recommended).map((p) => (
              <option key={p.key} value={p.key}>
                {presetLabel(p)}
              </option>
            ))}
          </optgroup>
        </select>
        {preset && <span className="text-xs font-normal text-muted-foreground">{preset.notes}</span>}
      </label>
      <TextField
        label={t("printers.form.name", "Nom *")}
        placeholder="Masalan: Qabulxona printer"
        value={form.name}
        onChange={(e) => set("name", e.target.value)}
      />
      <ChoiceButtons label={t("printers.form.purpose", "Maqsad")} value={form.purpose} options={PURPOSES} onChange={(v) => set("purpose", v)} />
      <p className="-mt-2 text-xs text-muted-foreground">
        {t("printers.form.purposeNote", "Har maqsad uchun klinikada faqat bitta default printer bo‘ladi.")}
      </p>
      <ChoiceButtons
        label={t("printers.form.connection", "Ulanish turi")}
        value={form.connection_type}
        options={CONNECTIONS}
        onChange={(v) => set("connection_type", v)}
      />
      <p className="-mt-2 text-xs text-muted-foreground">{CONNECTIONS.find((c) => c.value === form.connection_type)?.note}</p>
      {form.connection_type === "lan" && (
        <div className="grid grid-cols-3 gap-2">
          <div className="col-span-2">
            <TextField label={t("printers.form.ip", "IP manzili *")} placeholder="192.168.1.100" value={form.ip_address} onChange={(e) => set("ip_address", e.target.value)} />
          </div>
          <TextField label={t("printers.form.port", "Port")} placeholder="9100" inputMode="numeric" value={form.port} onChange={(e) => set("port", e.target.value)} />
        </div>
      )}
      {form.connection_type === "usb" && (
        <div className="grid grid-cols-2 gap-2">
          <TextField label="Vendor ID" placeholder="04b8" value={form.usb_vendor_id} onChange={(e) => set("usb_vendor_id", e.target.value)} />
          <TextField label="Product ID" placeholder="0e15" value={form.usb_product_id} onChange={(e) => set("usb_product_id", e.target.value)} />
        </div>
      )}
      {form.connection_type === "bluetooth" && (
        <TextField label="MAC" placeholder="AA:BB:CC:DD:EE:FF" value={form.bt_mac} onChange={(e) => set("bt_mac", e.target.value)} />
      )}
      <ChoiceButtons
        label={t("printers.form.width", "Qog'oz kengligi")}
        value={form.paper_width_mm}
        options={[
          { value: 58 as const, label: "58mm" },
          { value: 80 as const, label: "80mm" },
        ]}
        onChange={(v) => set("paper_width_mm", v)}
      />
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("printers.form.encoding", "Kodlash (encoding)")}
        <select className={FIELD_CLASS} value={form.encoding} onChange={(e) => set("encoding", e.target.value as PrinterEncoding)}>
          {ENCODINGS.map((enc) => (
            <option key={enc.value} value={enc.value}>
              {enc.label}
            </option>
          ))}
        </select>
      </label>
      <div className="flex flex-wrap gap-4">
        <CheckField label={t("printers.form.cutter", "Avtomatik kesuvchi")} checked={form.has_cutter} onChange={(v) => set("has_cutter", v)} />
        <CheckField label={t("printers.form.drawer", "Kassa qutisi (cash drawer)")} checked={form.has_cash_drawer} onChange={(v) => set("has_cash_drawer", v)} />
      </div>
      <TextField label={t("printers.form.location", "Joylashuv (ixtiyoriy)")} value={form.location} onChange={(e) => set("location", e.target.value)} />
      <CheckField
        label={t("printers.form.default", "Asosiy printer sifatida belgilash ({{purpose}})", { purpose: purposeLabel })}
        checked={form.is_default}
        onChange={(v) => set("is_default", v)}
      />
    </FormDialog>
  );
}
