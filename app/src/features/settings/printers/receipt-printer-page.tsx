import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Button, TextField } from "@tulpor/ui-web";
import { QRCodeSVG } from "qrcode.react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../../lib/api";
import {
  RECEIPT_FONT_FAMILY_CSS,
  RECEIPT_FONT_FAMILY_LABELS,
  RECEIPT_FONT_WEIGHT_LABELS,
  paymentReceiptHtml,
  printReceipt,
  setReceiptSettingsCache,
  type ReceiptFontFamily,
  type ReceiptFontWeight,
  type ReceiptSettings,
} from "../../../lib/print-receipt";
import { toastError } from "../../../lib/toast-error";
import { PROFILE_QUERY_KEY, useProfile } from "./clinic-profile";
import { CheckField, ChoiceButtons, RangeField, SettingsCard } from "./form-parts";
import { ReceiptPreview } from "./receipt-preview";
import { ShiftReportSettingsCard } from "./shift-report-settings-card";
import {
  clampFontSize,
  clampLineHeight,
  clampQrSize,
  clinicTestReceipt,
  receiptFormOf,
  savedRecord,
} from "./receipt-form";

const FONT_KEYS = Object.keys(RECEIPT_FONT_FAMILY_LABELS) as ReceiptFontFamily[];
const WEIGHT_KEYS = Object.keys(RECEIPT_FONT_WEIGHT_LABELS) as ReceiptFontWeight[];
const PX_PER_MM = 3.78;

/** "Chek printer": the clinic's receipt appearance, stored on the server. */
export function ReceiptPrinterPage() {
  const { t } = useTranslation();
  const profile = useProfile();
  // The form is shown only once the stored settings are here: a form drawn from the defaults
  // first would let an early edit be overwritten, or be saved over the clinic's own settings.
  if (profile.isPending) {
    return <p className="p-4 text-sm text-muted-foreground">{t("printers.loading", "Yuklanmoqda...")}</p>;
  }
  if (profile.isError) {
    return (
      <div className="flex flex-col items-start gap-2 p-4 text-sm" role="alert">
        <p>{t("printers.receipt.loadFailed", "Sozlamalarni yuklab bo‘lmadi")}</p>
        <Button size="sm" variant="outline" onClick={() => void profile.refetch()}>
          {t("printers.retry", "Qayta urinish")}
        </Button>
      </div>
    );
  }
  return <ReceiptPrinterForm stored={profile.data.clinic?.receipt_settings} clinicName={profile.data.clinic?.name || "Klinika"} />;
}

function ReceiptPrinterForm({ stored, clinicName }: { stored: Partial<ReceiptSettings> | null | undefined; clinicName: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [form, setForm] = useState<ReceiptSettings>(() => receiptFormOf(stored));
  // The form starts again from the profile whenever a new copy of it arrives.
  const [formSource, setFormSource] = useState(stored);
  if (formSource !== stored) {
    setFormSource(stored);
    setForm(receiptFormOf(stored));
  }
  const set = <K extends keyof ReceiptSettings>(key: K, value: ReceiptSettings[K]) => setForm((f) => ({ ...f, [key]: value }));

  const save = useMutation({
    mutationFn: (record: ReceiptSettings) => api.printers.saveReceiptSettings(record),
    onSuccess: async (answer) => {
      toast.success(t("printers.receipt.saved", "Saqlandi"));
      setReceiptSettingsCache(answer.receipt_settings);
      await queryClient.invalidateQueries({ queryKey: PROFILE_QUERY_KEY });
    },
    onError: (error) => toastError(error),
  });

  // The test print shows the form as it is now, through the browser path only; the stored
  // settings and this computer's cache stay as they were until "Saqlash".
  const testPrint = () => printReceipt(paymentReceiptHtml(clinicTestReceipt(clinicName, new Date()), form), form);

  const qrPx = Math.round(form.qr_size_mm * PX_PER_MM);
  return (
    <div className="flex flex-col gap-4" data-testid="receipt-printer-page">
      <header>
        <h1 className="text-xl font-semibold">{t("printers.receipt.title", "Chek printer")}</h1>
        <p className="text-sm text-muted-foreground">
          {t(
            "printers.receipt.subtitle",
            "Chek qog‘ozi, shrift va brending sozlamalari. Qabulxonada va navbatda bu sozlamalar avtomatik qo‘llanadi.",
          )}
        </p>
      </header>

      <SettingsCard title={t("printers.receipt.paperCard", "Qog‘oz va shrift")}>
        <ChoiceButtons
          label={t("printers.receipt.paperWidth", "Qog'oz kengligi")}
          value={form.paper_width}
          options={[
            { value: "58mm", label: "58mm" },
            { value: "80mm", label: "80mm" },
          ]}
          onChange={(v) => set("paper_width", v)}
        />
        <div className="flex flex-col gap-1.5 text-sm font-medium">
          <span>{t("printers.receipt.fonts", "Shrift turi (12 ta variant)")}</span>
          <div className="grid grid-cols-2 gap-2 md:grid-cols-3" role="group">
            {FONT_KEYS.map((key) => (
              <button
                key={key}
                type="button"
                aria-pressed={form.font_family === key}
                className={
                  form.font_family === key
                    ? "rounded-md border border-primary bg-primary/10 px-2 py-1.5 text-left"
                    : "rounded-md border border-border px-2 py-1.5 text-left hover:bg-muted"
                }
                style={{ fontFamily: RECEIPT_FONT_FAMILY_CSS[key] }}
                onClick={() => set("font_family", key)}
              >
                {RECEIPT_FONT_FAMILY_LABELS[key]}
              </button>
            ))}
          </div>
        </div>
        <RangeField
          label={t("printers.receipt.fontSize", "Harf hajmi (px)")}
          value={form.font_size}
          min={8}
          max={24}
          step={1}
          hint={t("printers.receipt.fontSizeHint", "8 dan 24 gacha")}
          onChange={(v) => set("font_size", clampFontSize(v))}
        />
        <RangeField
          label={t("printers.receipt.lineHeight", "Qator orasi")}
          value={form.line_height}
          min={1}
          max={2}
          step={0.1}
          hint={t("printers.receipt.lineHeightHint", "1.0 (zich) – 2.0 (keng)")}
          onChange={(v) => set("line_height", clampLineHeight(v))}
        />
        <ChoiceButtons
          label={t("printers.receipt.weight", "Harf qalinligi")}
          value={form.font_weight}
          options={WEIGHT_KEYS.map((key) => ({ value: key, label: RECEIPT_FONT_WEIGHT_LABELS[key] }))}
          onChange={(v) => set("font_weight", v)}
        />
        <ChoiceButtons
          label={t("printers.receipt.style", "Harf stili")}
          value={form.font_style}
          options={[
            { value: "normal", label: t("printers.receipt.styleNormal", "Oddiy") },
            { value: "italic", label: t("printers.receipt.styleItalic", "Kursiv") },
          ]}
          onChange={(v) => set("font_style", v)}
        />
        <ReceiptPreview settings={form} />
      </SettingsCard>

      <SettingsCard title={t("printers.receipt.brandCard", "Brending va izoh")}>
        <TextField
          label={t("printers.receipt.brand", "Brend nom (chek ustida)")}
          placeholder="Masalan: TULPOR KLINIKA"
          value={form.brand_name ?? ""}
          onChange={(e) => set("brand_name", e.target.value)}
        />
        <TextField
          label={t("printers.receipt.slogan", "Shior")}
          placeholder="Masalan: Sog‘liq biz uchun muhim"
          value={form.slogan ?? ""}
          onChange={(e) => set("slogan", e.target.value)}
        />
        <TextField
          label={t("printers.receipt.footer", "Pastdagi izoh (chek oxirida)")}
          placeholder="Rahmat! Sog‘ligingizga shifo tilaymiz!"
          value={form.footer_note ?? ""}
          onChange={(e) => set("footer_note", e.target.value)}
        />
        <div className="flex flex-col gap-2">
          <span className="text-sm font-medium">{t("printers.receipt.staffRows", "Chekda xodimlar ma'lumoti")}</span>
          <CheckField label={t("printers.receipt.showDoctor", "Shifokor ismi")} checked={form.show_doctor} onChange={(v) => set("show_doctor", v)} />
          <CheckField
            label={t("printers.receipt.showSpecialty", "Mutaxassislik (soha)")}
            checked={form.show_doctor_specialty}
            disabled={!form.show_doctor}
            onChange={(v) => set("show_doctor_specialty", v)}
          />
          <CheckField
            label={t("printers.receipt.showCashier", "Kassir (qabul qilgan xodim) ismi")}
            checked={form.show_cashier}
            onChange={(v) => set("show_cashier", v)}
          />
          <CheckField
            label={t("printers.receipt.showTransaction", "Tranzaksiya ID (texnik)")}
            checked={form.show_transaction_id}
            onChange={(v) => set("show_transaction_id", v)}
          />
        </div>
      </SettingsCard>

      <SettingsCard title={t("printers.receipt.qrCard", "QR kod")}>
        <CheckField label={t("printers.receipt.qrEnabled", "QR kod ko‘rsatish")} checked={form.qr_enabled} onChange={(v) => set("qr_enabled", v)} />
        {form.qr_enabled && (
          <>
            <TextField
              label={t("printers.receipt.qrText", "QR kod matni / havola")}
              placeholder="https://… , https://t.me/… yoki @username"
              value={form.qr_text ?? ""}
              onChange={(e) => set("qr_text", e.target.value)}
            />
            <RangeField
              label={t("printers.receipt.qrSize", "QR kod o'lchami")}
              value={form.qr_size_mm}
              min={10}
              max={50}
              step={1}
              hint={t("printers.receipt.qrSizeHint", "Kichik (10mm) · O'rta (25mm) · Katta (50mm)")}
              onChange={(v) => set("qr_size_mm", clampQrSize(v))}
            />
            {form.qr_text?.trim() && (
              <div className="flex flex-col items-start gap-1 text-sm" data-testid="qr-preview">
                <QRCodeSVG value={form.qr_text} size={qrPx} marginSize={0} title="QR" />
                <span className="text-muted-foreground">
                  {t("printers.receipt.qrRealSize", "Haqiqiy chop etish o'lchami:")} {form.qr_size_mm}mm
                </span>
              </div>
            )}
          </>
        )}
      </SettingsCard>

      <div className="flex flex-wrap gap-2">
        <Button
          disabled={save.isPending}
          onClick={() => save.mutate(savedRecord(form))}
        >
          {save.isPending ? t("printers.receipt.saving", "Saqlanmoqda…") : t("printers.receipt.save", "Saqlash")}
        </Button>
        <Button variant="outline" onClick={testPrint}>
          {t("printers.receipt.test", "Sinov chek (joriy sozlamalar)")}
        </Button>
      </div>
      <ShiftReportSettingsCard clinicName={clinicName} />
      <p className="text-xs text-muted-foreground">
        {t("printers.payslipNote", "Oylik varaqasi chop etish sozlamalari tegishli bo'lim tayyor bo'lganda shu yerda chiqadi.")}
      </p>
    </div>
  );
}
