import { Button, FIELD_CLASS, TextField } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import {
  RECEIPT_FONT_FAMILY_LABELS,
  clearPharmacyReceiptSettings,
  getPharmacyReceiptSettings,
  hasPharmacyReceiptOverride,
  paymentReceiptHtml,
  printReceipt,
  setPharmacyReceiptSettings,
  type ReceiptFontFamily,
  type ReceiptSettings,
} from "../../../lib/print-receipt";
import { ChoiceButtons, SettingsCard } from "./form-parts";
import { clampFontSize, pharmacyTestReceipt, savedRecord } from "./receipt-form";

const FONT_KEYS = Object.keys(RECEIPT_FONT_FAMILY_LABELS) as ReceiptFontFamily[];

/** "Dorixona chek printeri": the pharmacy's own receipt appearance on this computer. */
export function PharmacyPrinterPage() {
  const { t } = useTranslation();
  const [form, setForm] = useState<ReceiptSettings>(getPharmacyReceiptSettings);
  const [override, setOverride] = useState(hasPharmacyReceiptOverride);
  const set = <K extends keyof ReceiptSettings>(key: K, value: ReceiptSettings[K]) => setForm((f) => ({ ...f, [key]: value }));

  const save = () => {
    setPharmacyReceiptSettings(savedRecord(form));
    setOverride(true);
    toast.success(t("printers.pharmacy.saved", "Dorixona chek sozlamalari saqlandi"));
  };
  const reset = () => {
    clearPharmacyReceiptSettings();
    setOverride(false);
    setForm(getPharmacyReceiptSettings());
    toast.success(t("printers.pharmacy.reset", "Klinika sozlamasiga qaytarildi"));
  };
  const test = () => printReceipt(paymentReceiptHtml(pharmacyTestReceipt(form.brand_name, new Date()), form), form);

  return (
    <div className="flex flex-col gap-4" data-testid="pharmacy-printer-page">
      <header>
        <h1 className="text-xl font-semibold">{t("printers.pharmacy.title", "Dorixona chek printeri")}</h1>
        <p className="text-sm text-muted-foreground">
          {t("printers.pharmacy.subtitle", "Dorixona cheklarining ko'rinishi shu kompyuterda alohida saqlanadi.")}
          {override
            ? t("printers.pharmacy.ownActive", " Hozir dorixona alohida profili faol.")
            : t("printers.pharmacy.clinicActive", " Hozir klinika sozlamasi ishlatilmoqda.")}
        </p>
      </header>
      <SettingsCard title={t("printers.pharmacy.card", "Chek ko'rinishi")}>
        <ChoiceButtons
          label={t("printers.receipt.paperWidth", "Qog'oz kengligi")}
          value={form.paper_width}
          options={[
            { value: "58mm", label: "58mm" },
            { value: "80mm", label: "80mm" },
          ]}
          onChange={(v) => set("paper_width", v)}
        />
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          {t("printers.pharmacy.font", "Shrift turi")}
          <select className={FIELD_CLASS} value={form.font_family} onChange={(e) => set("font_family", e.target.value as ReceiptFontFamily)}>
            {FONT_KEYS.map((key) => (
              <option key={key} value={key}>
                {RECEIPT_FONT_FAMILY_LABELS[key]}
              </option>
            ))}
          </select>
        </label>
        <TextField
          label={t("printers.pharmacy.fontSize", "Shrift o‘lchami (px)")}
          type="number"
          min={8}
          max={24}
          value={form.font_size}
          onChange={(e) => set("font_size", clampFontSize(e.target.value))}
        />
        <ChoiceButtons
          label={t("printers.receipt.weight", "Harf qalinligi")}
          value={form.font_weight}
          options={[
            { value: "normal", label: t("printers.pharmacy.weightLow", "Past") },
            { value: "medium", label: t("printers.pharmacy.weightMid", "O'rta") },
            { value: "bold", label: t("printers.pharmacy.weightHigh", "Yog'on") },
          ]}
          onChange={(v) => set("font_weight", v)}
        />
        <p className="-mt-2 text-xs text-muted-foreground">{t("printers.pharmacy.weightNote", "Chekdagi barcha matnlar shu qalinlikda chiqadi.")}</p>
        <TextField
          label={t("printers.pharmacy.brand", "Brend nomi (chek sarlavhasi)")}
          placeholder="Masalan: SHIFO DORIXONA"
          value={form.brand_name ?? ""}
          onChange={(e) => set("brand_name", e.target.value)}
        />
        <TextField label={t("printers.pharmacy.slogan", "Slogan")} placeholder="Ixtiyoriy" value={form.slogan ?? ""} onChange={(e) => set("slogan", e.target.value)} />
        <TextField
          label={t("printers.pharmacy.footer", "Pastki izoh (footer)")}
          placeholder="Rahmat! Sog'lik tilaymiz!"
          value={form.footer_note ?? ""}
          onChange={(e) => set("footer_note", e.target.value)}
        />
        <p className="text-xs text-muted-foreground">
          {t("printers.pharmacy.deviceNote", "Printer qurilmasi umumiy: uni \"Termal printerlar\" sahifasida tanlang.")}
        </p>
      </SettingsCard>
      <div className="flex flex-wrap gap-2">
        <Button onClick={save}>{t("printers.receipt.save", "Saqlash")}</Button>
        <Button variant="outline" onClick={test}>
          {t("printers.pharmacy.test", "Sinov chek")}
        </Button>
        {override && (
          <Button variant="ghost" onClick={reset}>
            {t("printers.pharmacy.resetButton", "Klinika sozlamasiga qaytarish")}
          </Button>
        )}
      </div>
    </div>
  );
}
