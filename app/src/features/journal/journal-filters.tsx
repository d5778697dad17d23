import { Button, FIELD_CLASS, cn } from "@tulpor/ui-web";
import { formatUzs } from "@tulpor/utils";
import { X } from "lucide-react";
import { useTranslation } from "react-i18next";
import type { Label, SourceFilter, StatusFilter } from "./journal-labels";
import { STATUS_FILTERS } from "./journal-labels";
import { amountDigits } from "./money-display";
import type { PeriodPreset } from "./period";

/** A field that takes its own width in a row of filters (the shared field class fills the row). */
const INLINE_FIELD = FIELD_CLASS.replace("w-full", "w-auto");

export const PRESETS: readonly (Label & { value: Exclude<PeriodPreset, "range"> })[] = [
  { value: "today", labelKey: "journal.period.today", label: "Bugun" },
  { value: "week", labelKey: "journal.period.week", label: "Hafta" },
  { value: "month", labelKey: "journal.period.month", label: "Oy" },
];

export function PresetButtons({ preset, onPreset }: { preset: PeriodPreset; onPreset: (preset: Exclude<PeriodPreset, "range">) => void }) {
  const { t } = useTranslation();
  return (
    <div className="inline-flex rounded-md border border-border p-0.5" role="group">
      {PRESETS.map((item) => (
        <button
          key={item.value}
          type="button"
          aria-pressed={preset === item.value}
          onClick={() => onPreset(item.value)}
          className={cn("rounded px-3 py-1 text-sm", preset === item.value ? "bg-primary text-primary-foreground" : "hover:bg-muted")}
        >
          {t(item.labelKey, item.label)}
        </button>
      ))}
    </div>
  );
}

export function SelectField<V extends string>({
  label, value, options, onChange,
}: { label: string; value: V; options: readonly (Label & { value: V })[]; onChange: (value: V) => void }) {
  const { t } = useTranslation();
  return (
    <select
      aria-label={label}
      className={INLINE_FIELD}
      value={value}
      onChange={(event) => onChange(event.target.value as V)}
    >
      {options.map((option) => (
        <option key={option.value} value={option.value}>
          {t(option.labelKey, option.label)}
        </option>
      ))}
    </select>
  );
}

export function StatusSelect({ value, onChange }: { value: StatusFilter; onChange: (value: StatusFilter) => void }) {
  const { t } = useTranslation();
  return <SelectField label={t("journal.filters.status", "Holat")} value={value} options={STATUS_FILTERS} onChange={onChange} />;
}

export function SourceSelect({
  value, options, onChange,
}: { value: SourceFilter; options: readonly (Label & { value: SourceFilter })[]; onChange: (value: SourceFilter) => void }) {
  const { t } = useTranslation();
  return <SelectField label={t("journal.filters.source", "Bo'lim")} value={value} options={options} onChange={onChange} />;
}

export function SearchField({ value, onChange, placeholder }: { value: string; onChange: (value: string) => void; placeholder: string }) {
  return (
    <input
      type="search"
      aria-label={placeholder}
      placeholder={placeholder}
      maxLength={200}
      className={cn(FIELD_CLASS, "min-w-48 flex-1")}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

/** The exact-amount field: digits only, shown grouped; `digits` is what the page keeps. */
export function AmountFilterField({ digits, onChange }: { digits: string; onChange: (digits: string) => void }) {
  const { t } = useTranslation();
  const label = t("journal.filters.amount", "Summa (so'm)");
  return (
    <div className="relative flex items-center">
      <input
        inputMode="numeric"
        aria-label={label}
        placeholder={label}
        title={t("journal.filters.amountHint", "Aniq summa yozing — shu summali tx'lar topiladi")}
        className={cn(FIELD_CLASS.replace("w-full", "w-40"), "pr-8 tabular-nums")}
        value={digits === "" ? "" : formatUzs(Number(digits))}
        onChange={(event) => onChange(amountDigits(event.target.value))}
      />
      {digits !== "" && (
        <Button
          variant="ghost"
          size="icon"
          className="absolute right-0 h-8 w-8"
          aria-label={t("journal.filters.clear", "Tozalash")}
          title={t("journal.filters.clear", "Tozalash")}
          onClick={() => onChange("")}
        >
          <X className="h-4 w-4" aria-hidden />
        </Button>
      )}
    </div>
  );
}

/** Two date fields; a first day after the last moves the last along. */
export function DateRangeFields({
  fromDay, toDay, onChange,
}: { fromDay: string; toDay: string; onChange: (fromDay: string, toDay: string) => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-2">
      <input
        type="date"
        aria-label={t("journal.period.from", "Boshlanish sanasi")}
        className={INLINE_FIELD}
        value={fromDay}
        max={toDay}
        onChange={(event) => onChange(event.target.value, toDay)}
      />
      <span aria-hidden>—</span>
      <input
        type="date"
        aria-label={t("journal.period.to", "Tugash sanasi")}
        className={INLINE_FIELD}
        value={toDay}
        min={fromDay}
        onChange={(event) => onChange(fromDay, event.target.value)}
      />
    </div>
  );
}
