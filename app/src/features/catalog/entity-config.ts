/** The widget that edits one field of a catalog row. */
export type FieldType = "i18n" | "number" | "text" | "textarea" | "boolean" | "select" | "time" | "date";

export interface FieldChoice {
  value: string;
  /** The translation key of the label; `label` is its Uzbek text. */
  labelKey: string;
  label: string;
}

export interface CatalogField {
  key: string;
  /** The translation key of the label; `label` is its Uzbek text. */
  labelKey: string;
  label: string;
  type: FieldType;
  required?: boolean;
  /** The value a new row starts with (and an edited row whose value is absent or null). */
  default?: string | number | boolean;
  /** Lower bound of a number field's spinner. */
  min?: number;
  placeholder?: string;
  /** The translation key of a placeholder written in words (not a sample number or code). */
  placeholderKey?: string;
  /** The entries of a select, after its empty first entry. */
  options?: readonly FieldChoice[];
}

export interface EntityConfig {
  titleKey: string;
  title: string;
  /** The field whose value names a row in the list. */
  nameField: string;
  fields: readonly CatalogField[];
}
