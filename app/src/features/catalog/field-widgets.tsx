import { cn, FIELD_CLASS } from "@tulpor/ui-web";
import { useId } from "react";
import { useTranslation } from "react-i18next";
import type { CatalogField } from "./entity-config";
import { localeText, withLocaleText, withNumber, type FormLocale, type FormValues } from "./form-values";

export interface FieldWidgetProps {
  field: CatalogField;
  values: FormValues;
  onChange: (next: FormValues) => void;
  /** The message beside the label when the field stops the save. */
  error?: string;
}

const LOCALE_PLACEHOLDERS: ReadonlyArray<readonly [FormLocale, string, string]> = [
  ["uz-Latn", "settings.catalogEditor.placeholderUzLatn", "O‘zbekcha (lotin) *"],
  ["ru", "settings.catalogEditor.placeholderRu", "Русский"],
  ["en", "settings.catalogEditor.placeholderEn", "English"],
];

function FieldLabel({ field, htmlFor, error }: { field: CatalogField; htmlFor?: string; error?: string }) {
  const { t } = useTranslation();
  const Tag = htmlFor === undefined ? "span" : "label";
  return (
    <div className="flex items-baseline justify-between gap-2">
      <Tag htmlFor={htmlFor} className="text-sm font-medium">
        {t(field.labelKey, field.label)}
        {field.required && (
          <span className="ml-0.5 text-red-600" aria-hidden="true">
            *
          </span>
        )}
      </Tag>
      {error !== undefined && (
        <span className="text-xs text-red-600" role="alert">
          {error}
        </span>
      )}
    </div>
  );
}

const textOf = (value: unknown): string => (typeof value === "string" || typeof value === "number" ? String(value) : "");

function I18nWidget({ field, values, onChange, error }: FieldWidgetProps) {
  const { t } = useTranslation();
  const id = useId();
  return (
    <fieldset className="flex flex-col gap-1.5" aria-labelledby={`${id}-legend`}>
      <span id={`${id}-legend`}>
        <FieldLabel field={field} error={error} />
      </span>
      {LOCALE_PLACEHOLDERS.map(([locale, key, placeholder]) => (
        <input
          key={locale}
          lang={locale}
          aria-label={`${t(field.labelKey, field.label)} (${locale})`}
          aria-invalid={locale === "uz-Latn" && error !== undefined ? true : undefined}
          className={cn(FIELD_CLASS, locale === "uz-Latn" && error !== undefined && "border-red-500")}
          placeholder={t(key, placeholder)}
          value={localeText(values[field.key], locale)}
          onChange={(event) => onChange(withLocaleText(values, field.key, locale, event.target.value))}
        />
      ))}
    </fieldset>
  );
}

function BooleanWidget({ field, values, onChange }: FieldWidgetProps) {
  const { t } = useTranslation();
  return (
    <label className="flex items-center gap-2 text-sm font-medium">
      <input
        type="checkbox"
        className="h-4 w-4 accent-primary"
        checked={values[field.key] === true}
        onChange={(event) => onChange({ ...values, [field.key]: event.target.checked })}
      />
      {t(field.labelKey, field.label)}
    </label>
  );
}

/** One form field of a catalog row, drawn by its widget type. */
export function FieldWidget(props: FieldWidgetProps) {
  const { t } = useTranslation();
  const id = useId();
  const { field, values, onChange, error } = props;
  if (field.type === "i18n") return <I18nWidget {...props} />;
  if (field.type === "boolean") return <BooleanWidget {...props} />;

  const value = values[field.key];
  const invalid = error !== undefined;
  const common = {
    id,
    "aria-invalid": invalid ? true : undefined,
    placeholder: field.placeholderKey === undefined ? field.placeholder : t(field.placeholderKey, field.placeholder ?? ""),
  } as const;
  const setText = (text: string) => onChange({ ...values, [field.key]: text });

  let input;
  switch (field.type) {
    case "number":
      input = (
        <input
          {...common}
          type="number"
          inputMode="numeric"
          min={field.min}
          className={cn(FIELD_CLASS, invalid && "border-red-500")}
          value={typeof value === "number" ? String(value) : ""}
          onChange={(event) => onChange(withNumber(values, field.key, event.target.value))}
        />
      );
      break;
    case "textarea":
      input = (
        <textarea
          {...common}
          rows={3}
          className={cn(FIELD_CLASS, "h-auto py-2", invalid && "border-red-500")}
          value={textOf(value)}
          onChange={(event) => setText(event.target.value)}
        />
      );
      break;
    case "select":
      input = (
        <select
          {...common}
          className={cn(FIELD_CLASS, invalid && "border-red-500")}
          value={textOf(value)}
          onChange={(event) => setText(event.target.value)}
        >
          <option value="">{t("settings.catalogEditor.choose", "— tanlang —")}</option>
          {field.options?.map((option) => (
            <option key={option.value} value={option.value}>
              {t(option.labelKey, option.label)}
            </option>
          ))}
        </select>
      );
      break;
    default:
      input = (
        <input
          {...common}
          type={field.type}
          className={cn(FIELD_CLASS, invalid && "border-red-500")}
          value={textOf(value)}
          onChange={(event) => setText(event.target.value)}
        />
      );
  }

  return (
    <div className="flex flex-col gap-1.5">
      <FieldLabel field={field} htmlFor={id} error={error} />
      {input}
    </div>
  );
}
