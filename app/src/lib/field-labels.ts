import { i18n } from "./i18n";

/**
 * The Uzbek label (looked up as common.field.<name>) of every field the server may name in `details.fieldErrors`, for the desk, the
 * cash desk and the shift dialogs. Nested names ("items.0.quantity", "payments.1.method",
 * "patient.last_name") read as the line's number and the inner field's label.
 */
const FIELD_LABELS: Readonly<Record<string, string>> = {
  patient: "Bemor",
  patient_id: "Bemor",
  id: "Bemor",
  first_name: "Ism",
  last_name: "Familiya",
  patronymic: "Otasining ismi",
  phone: "Telefon",
  dob: "Tug‘ilgan sana",
  gender: "Jins",
  address: "Manzil",
  doctor_id: "Shifokor",
  items: "Xizmatlar",
  service_id: "Xizmat",
  quantity: "Miqdor",
  unit_price_uzs: "Narx",
  discount_uzs: "Chegirma",
  discount_reason: "Chegirma sababi",
  payment_method: "To‘lov usuli",
  method: "To‘lov usuli",
  paid_amount_uzs: "To‘langan",
  debt_uzs: "Qarz",
  payments: "Aralash to‘lov",
  amount_uzs: "Summa",
  notes: "Izoh",
  reason: "Sabab",
  add_to_queue: "Navbatga qo‘shish",
  shift_id: "Smena",
  provider_reference: "QR to‘lov",
  existing_appointment_id: "Qabul",
  transaction_id: "Chek",
  register: "Kassa",
  opening_cash_uzs: "Boshlang‘ich naqd pul",
  actual_cash_uzs: "Kassadagi naqd pul",
  closing_notes: "Izoh",
  operator_id: "Operator",
  schedule_id: "Smena jadvali",
  pin: "PIN kod",
  destination: "Qayerga",
  type: "Turi",
  full_name: "F.I.Sh.",
};

/** What a field without a label in the table is called: the wire name never reaches a person. */
const unknownField = () => i18n.t("common.fieldUnknown", "Maydon");

/** A line of a list the server names by its index, in the reader's language: "2-xizmat: Narx". */
const NESTED_LISTS: Readonly<Record<string, (n: number, field: string) => string>> = {
  items: (n, field) => i18n.t("common.fieldRow.items", "{{n}}-xizmat: {{field}}", { n, field }),
  payments: (n, field) => i18n.t("common.fieldRow.payments", "{{n}}-to‘lov: {{field}}", { n, field }),
};

function labelOf(name: string): string {
  const label = FIELD_LABELS[name];
  return label === undefined ? unknownField() : i18n.t(`common.field.${name}`, label);
}

/** The field's label in the page's language. */
export function fieldLabel(wireName: string): string {
  const parts = wireName.split(".");
  const [head = "", index, ...rest] = parts;
  const row = Object.hasOwn(NESTED_LISTS, head) ? NESTED_LISTS[head] : undefined;
  if (parts.length >= 3 && index !== undefined && /^\d+$/.test(index) && row !== undefined) {
    return row(Number(index) + 1, fieldLabel(rest.join(".")));
  }
  const last = parts.at(-1) ?? "";
  if (Object.hasOwn(FIELD_LABELS, wireName)) return labelOf(wireName);
  if (parts.length > 1 && Object.hasOwn(FIELD_LABELS, last)) return labelOf(last);
  return unknownField();
}
