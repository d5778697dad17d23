/** The widget that edits one field of a catalog row. */
export type FieldType = "i18n" | "number" | "text" | "textarea" | "boolean" | "select" | "time" | "date";

export interface FieldChoice {
  value: string;
  label: string;
}

export interface CatalogField {
  key: string;
  label: string;
  type: FieldType;
  required?: boolean;
  /** The value a new row starts with (and an edited row whose value is absent or null). */
  default?: string | number | boolean;
  /** Lower bound of a number field's spinner. */
  min?: number;
  placeholder?: string;
  /** The entries of a select, after its empty first entry. */
  options?: readonly FieldChoice[];
}

export interface EntityConfig {
  title: string;
  /** The field whose value names a row in the list. */
  nameField: string;
  fields: readonly CatalogField[];
}
