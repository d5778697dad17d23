import { Button, Dialog, TextField } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import {
  SHIFT_FONT_FAMILY_LABELS,
  SHIFT_FONT_WEIGHT_LABELS,
  SHIFT_REPORT_SECTIONS,
  SHIFT_REPORT_SECTION_LABELS,
  getShiftReportSettings,
  printShiftReport,
  resetShiftReportSettings,
  saveShiftReportSettings,
  type ShiftFontFamily,
  type ShiftFontWeight,
  type ShiftReportFormat,
  type ShiftReportSettings,
} from "../../../lib/shift-report";
import { toastError } from "../../../lib/toast-error";
import { CheckField, ChoiceButtons, RangeField } from "./form-parts";
import { sampleShiftReport } from "./shift-report-sample";

const FAMILIES = Object.keys(SHIFT_FONT_FAMILY_LABELS) as ShiftFontFamily[];
const WEIGHTS = Object.keys(SHIFT_FONT_WEIGHT_LABELS) as ShiftFontWeight[];
const SAMPLE_FORMATS: ShiftReportFormat[] = ["a4", "80mm", "58mm"];

/** A slider's value kept inside its range; an unreadable value keeps the current one. */
export function clampSlider(text: string, min: number, max: number, current: number): number {
  const value = Number(text);
  if (!Number.isFinite(value)) return current;
  return Math.min(max, Math.max(min, Math.round(value)));
}

/**
 * "Smena hisoboti sozlamalari": how this computer prints shift reports. The dialog starts from
 * the stored settings each time it opens; nothing is stored until "Saqlash" (or "Standart",
 * which forgets them). The sample prints use the dialog's values as they are, without storing
 * them, so "Bekor" after a sample still leaves the stored settings as they were.
 */
export function ShiftReportSettingsDialog({ clinicName, onClose }: { clinicName: string; onClose: () => void }) {
  const { t } = useTranslation();
  const [form, setForm] = useState<ShiftReportSettings>(getShiftReportSettings);
  const [printing, setPrinting] = useState(false);
  const set = <K extends keyof ShiftReportSettings>(key: K, value: ShiftReportSettings[K]) => setForm((f) => ({ ...f, [key]: value }));

  const printSample = async (format: ShiftReportFormat) => {
    setPrinting(true);
    try {
      await printShiftReport(sampleShiftReport(clinicName, new Date()), format, form);
    } catch (error) {
      toastError(error);
    } finally {
      setPrinting(false);
    }
  };
  const reset = () => {
    setForm(resetShiftReportSettings());
    toast.success(t("printers.shiftReport.resetDone", "Standartga qaytarildi"));
  };
  const save = () => {
    saveShiftReportSettings(form);
    toast.success(t("printers.shiftReport.saved", "Smena hisoboti sozlamalari saqlandi"));
    onClose();
  };

  return (
    <Dialog
      open
      onOpenChange={(open) => {
        if (!open) onClose();
      }}
      title={t("printers.shiftReport.dialogTitle", "Smena hisoboti sozlamalari")}
      widthClass="max-w-2xl"
      footer={
        <>
          <Button variant="ghost" onClick={reset}>
            {t("printers.shiftReport.reset", "Standart")}
          </Button>
          <Button variant="outline" onClick={() => onClose()}>
            {t("printers.shiftReport.cancel", "Bekor")}
          </Button>
          <Button onClick={save}>{t("printers.shiftReport.save", "Saqlash")}</Button>
        </>
      }
    >
      <ChoiceButtons
        label={t("printers.shiftReport.paper", "Standart qog'oz o'lchami")}
        value={form.paper_width}
        options={[
          { value: "a4", label: t("printers.shiftReport.paperA4", "A4 (PDF)") },
          { value: "80mm", label: t("printers.shiftReport.paper80", "80mm termal") },
          { value: "58mm", label: t("printers.shiftReport.paper58", "58mm termal") },
        ]}
        onChange={(v) => set("paper_width", v)}
      />
      <TextField
        label={t("printers.shiftReport.reportTitle", "Sarlavha matni")}
        placeholder="Smena hisoboti"
        value={form.title}
        onChange={(e) => set("title", e.target.value)}
      />
      <ChoiceButtons
        label={t("printers.shiftReport.family", "Yozuv shakli")}
        value={form.font_family}
        options={FAMILIES.map((key) => ({ value: key, label: t(`printers.shiftReport.families.${key}`, SHIFT_FONT_FAMILY_LABELS[key]) }))}
        onChange={(v) => set("font_family", v)}
      />
      <ChoiceButtons
        label={t("printers.shiftReport.weight", "Yozuv qalinligi")}
        value={form.font_weight}
        options={WEIGHTS.map((key) => ({ value: key, label: t(`printers.shiftReport.weights.${key}`, SHIFT_FONT_WEIGHT_LABELS[key]) }))}
        onChange={(v) => set("font_weight", v)}
      />
      <ChoiceButtons
        label={t("printers.shiftReport.style", "Yozuv stili")}
        value={form.font_style}
        options={[
          { value: "normal", label: t("printers.shiftReport.styleNormal", "Oddiy") },
          { value: "italic", label: t("printers.shiftReport.styleItalic", "Kursiv") },
        ]}
        onChange={(v) => set("font_style", v)}
      />
      <RangeField
        label={t("printers.shiftReport.thermalFont", "Termal printer font o'lchami (px)")}
        value={form.thermal_font_size}
        min={9}
        max={16}
        step={1}
        onChange={(v) => set("thermal_font_size", clampSlider(v, 9, 16, form.thermal_font_size))}
      />
      <RangeField
        label={t("printers.shiftReport.maxRows", "Termal printer'da maks tranzaksiyalar")}
        value={form.max_transactions_thermal}
        min={5}
        max={100}
        step={5}
        hint={t("printers.shiftReport.maxRowsHint", "Termal chekda nechta tranzaksiya ko'rsatish (qog'oz tejash uchun)")}
        onChange={(v) => set("max_transactions_thermal", clampSlider(v, 5, 100, form.max_transactions_thermal))}
      />
      <fieldset className="flex flex-col gap-2">
        <legend className="mb-1 text-sm font-medium">{t("printers.shiftReport.sectionsTitle", "Chiqariladigan bo'limlar")}</legend>
        {SHIFT_REPORT_SECTIONS.map((section) => (
          <CheckField
            key={section}
            label={t(`printers.shiftReport.sections.${section}`, SHIFT_REPORT_SECTION_LABELS[section])}
            checked={form.sections[section]}
            onChange={(on) => setForm((f) => ({ ...f, sections: { ...f.sections, [section]: on } }))}
          />
        ))}
      </fieldset>
      <TextField
        label={t("printers.shiftReport.footer", "Pastki matn (footer)")}
        placeholder="Tulpor Clinic CRM"
        value={form.footer_note}
        onChange={(e) => set("footer_note", e.target.value)}
      />
      <div className="flex flex-col gap-2 rounded-md border border-border p-3">
        <span className="text-sm font-medium">{t("printers.shiftReport.sampleTitle", "Sinov chek (test ma'lumotlar bilan)")}</span>
        <div className="flex flex-wrap gap-2" role="group" aria-label={t("printers.shiftReport.sampleTitle", "Sinov chek (test ma'lumotlar bilan)")}>
          {SAMPLE_FORMATS.map((format) => (
            <Button key={format} size="sm" variant="outline" disabled={printing} onClick={() => void printSample(format)}>
              {format === "a4" ? "A4 PDF" : format}
            </Button>
          ))}
        </div>
      </div>
    </Dialog>
  );
}
