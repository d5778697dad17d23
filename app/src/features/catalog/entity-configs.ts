import type { CatalogField, EntityConfig, FieldChoice } from "./entity-config";

const choices = (pairs: ReadonlyArray<readonly [string, string]>): FieldChoice[] =>
  pairs.map(([value, label]) => ({ value, label }));

/** Weekday codes of `working-hours`, Sunday = "0". */
export const WEEKDAYS: readonly FieldChoice[] = choices([
  ["0", "Yakshanba"],
  ["1", "Dushanba"],
  ["2", "Seshanba"],
  ["3", "Chorshanba"],
  ["4", "Payshanba"],
  ["5", "Juma"],
  ["6", "Shanba"],
]);

const i18nName = (required = true): CatalogField => ({ key: "name_i18n", label: "Nomi", type: "i18n", required });
const textName: CatalogField = { key: "name", label: "Nomi", type: "text", required: true };
const price: CatalogField = { key: "price_uzs", label: "Narxi (UZS)", type: "number", required: true, min: 0 };
const commission: CatalogField = { key: "commission_percent", label: "Komissiya (%)", type: "number", default: 0 };
const sortOrder: CatalogField = { key: "sort_order", label: "Tartib", type: "number", default: 0 };
const description: CatalogField = { key: "description", label: "Izoh", type: "textarea" };
const triggerEvent = (required = false): CatalogField => ({ key: "trigger_event", label: "Trigger hodisa", type: "text", required });

/** The form of every catalog entity, keyed by its address segment. */
export const ENTITY_CONFIGS: Readonly<Record<string, EntityConfig>> = {
  services: {
    title: "Xizmatlar",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      price,
      { key: "duration_min", label: "Davomiyligi (min)", type: "number", default: 30, min: 1 },
      { key: "doctor_required", label: "Shifokor talab etiladi", type: "boolean", default: true },
      { key: "is_insurance_covered", label: "Sug‘urta qoplanadi", type: "boolean" },
      { key: "sku", label: "SKU (ixtiyoriy)", type: "text" },
    ],
  },
  "service-categories": {
    title: "Xizmat kategoriyalari",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      { key: "icon", label: "Ikonka (lucide nomi)", type: "text" },
      { key: "color", label: "Rang (#hex)", type: "text" },
      sortOrder,
    ],
  },
  rooms: {
    title: "Xonalar",
    nameField: "number",
    fields: [
      { key: "number", label: "Raqam", type: "text", required: true, placeholder: "101" },
      { key: "floor", label: "Qavat", type: "number" },
      i18nName(false),
      {
        key: "type",
        label: "Turi",
        type: "select",
        options: choices([
          ["consult", "Konsultatsiya"],
          ["procedure", "Muolaja"],
          ["ward", "Palata"],
          ["diagnostic", "Diagnostika"],
          ["lab", "Laboratoriya"],
          ["operating", "Operatsiya"],
        ]),
      },
      { key: "capacity", label: "Sig‘im", type: "number", default: 1, min: 1 },
      { key: "hourly_price_uzs", label: "Soatlik narxi (UZS)", type: "number" },
      { key: "daily_price_uzs", label: "Kunlik narxi (UZS)", type: "number" },
      { key: "half_day_price_uzs", label: "Yarim kunlik narxi (UZS)", type: "number" },
      { key: "meal_daily_uzs", label: "Ovqat narxi/kun (UZS)", type: "number" },
      {
        key: "tier",
        label: "Toifa (statsionar)",
        type: "select",
        options: choices([
          ["lyuks", "Lyuks"],
          ["comfort", "Comfort"],
          ["standart", "Standart"],
          ["depozit", "Depozit (virtual)"],
        ]),
      },
      { key: "section", label: "Bo‘lim", type: "text", placeholder: "A-kardiologiya" },
      { key: "building", label: "Bino", type: "text", placeholder: "A bino" },
      { key: "includes_meals", label: "Ovqat ham", type: "boolean" },
    ],
  },
  "diagnostic-types": {
    title: "Diagnostika turlari",
    nameField: "name_i18n",
    fields: [
      { key: "category_id", label: "Kategoriya ID (UUID)", type: "text", required: true },
      { key: "code", label: "Kod", type: "text" },
      i18nName(),
      price,
      { key: "duration_min", label: "Davomiyligi (min)", type: "number", default: 30 },
      {
        key: "result_kind",
        label: "Natija turi",
        type: "select",
        default: "report_only",
        options: choices([
          ["report_only", "Faqat xulosa"],
          ["image_plus_report", "Rasm + xulosa"],
          ["numeric", "Raqamli ko‘rsatkich"],
        ]),
      },
    ],
  },
  "diagnostic-categories": {
    title: "Diagnostika kategoriyalari",
    nameField: "name_i18n",
    fields: [i18nName(), { key: "icon", label: "Ikonka", type: "text" }, sortOrder],
  },
  "diagnostic-equipment": {
    title: "Diagnostika uskunalari",
    nameField: "name",
    fields: [
      textName,
      { key: "manufacturer", label: "Ishlab chiqaruvchi", type: "text" },
      { key: "model", label: "Model", type: "text" },
      { key: "serial_number", label: "Seriya raqami", type: "text" },
    ],
  },
  "lab-tests": {
    title: "Laboratoriya tahlillari",
    nameField: "name_i18n",
    fields: [
      { key: "code", label: "LOINC / ICD-10 kod", type: "text", placeholder: "2345-7" },
      i18nName(),
      price,
      { key: "unit", label: "O‘lchov birligi", type: "text", placeholder: "mg/dL" },
      { key: "reference_range_male", label: "Norma (erkak)", type: "text" },
      { key: "reference_range_female", label: "Norma (ayol)", type: "text" },
    ],
  },
  "lab-test-categories": { title: "Lab kategoriyalari", nameField: "name_i18n", fields: [i18nName()] },
  medications: {
    title: "Dorilar",
    nameField: "name",
    fields: [
      textName,
      { key: "manufacturer", label: "Ishlab chiqaruvchi", type: "text" },
      { key: "strength", label: "Dozasi", type: "text", placeholder: "500 mg" },
      { key: "form", label: "Shakli", type: "text", placeholder: "tabletka" },
      price,
      { key: "stock", label: "Ombordagi soni", type: "number", default: 0 },
      { key: "barcode", label: "Shtrix-kod", type: "text" },
    ],
  },
  "medication-categories": { title: "Dori kategoriyalari", nameField: "name_i18n", fields: [i18nName()] },
  suppliers: {
    title: "Ta’minotchilar",
    nameField: "name",
    fields: [
      textName,
      { key: "contact_person", label: "Mas’ul shaxs", type: "text" },
      { key: "phone", label: "Telefon", type: "text", placeholder: "+998..." },
      { key: "email", label: "Email", type: "text" },
    ],
  },
  "expense-categories": {
    title: "Xarajat kategoriyalari",
    nameField: "name_i18n",
    fields: [i18nName(), { key: "icon", label: "Ikonka", type: "text" }, { key: "color", label: "Rang", type: "text" }],
  },
  "payment-methods": {
    title: "To‘lov usullari",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      {
        key: "type",
        label: "Turi",
        type: "select",
        required: true,
        options: choices([
          ["cash", "Naqd"],
          ["card", "Karta"],
          ["transfer", "O‘tkazma"],
          ["click", "Click"],
          ["payme", "Payme"],
          ["uzum", "Uzum"],
          ["humo", "Humo"],
          ["uzcard", "Uzcard"],
          ["kaspi", "Kaspi"],
          ["insurance", "Sug‘urta"],
        ]),
      },
      commission,
    ],
  },
  "discount-rules": {
    title: "Chegirma qoidalari",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      {
        key: "type",
        label: "Turi",
        type: "select",
        required: true,
        options: choices([
          ["percent", "Foiz (%)"],
          ["fixed", "Fiksirlangan (UZS)"],
        ]),
      },
      { key: "value", label: "Qiymati", type: "number", required: true, min: 0 },
    ],
  },
  "insurance-companies": {
    title: "Sug‘urta kompaniyalari",
    nameField: "name",
    fields: [textName, { key: "contract_no", label: "Shartnoma raqami", type: "text" }, commission],
  },
  "referral-partners": {
    title: "Yo‘llanma sheriklari",
    nameField: "name",
    fields: [textName, { key: "type", label: "Turi", type: "text" }, commission],
  },
  "document-templates": {
    title: "Hujjat shablonlari",
    nameField: "name_i18n",
    fields: [
      {
        key: "kind",
        label: "Turi",
        type: "select",
        required: true,
        options: choices([
          ["receipt", "Chek"],
          ["prescription", "Retsept"],
          ["certificate", "Guvohnoma"],
          ["invoice", "Hisob-faktura"],
          ["discharge_summary", "Chiqish xulosasi"],
        ]),
      },
      i18nName(),
      { key: "content_html_i18n", label: "HTML tarkibi (i18n)", type: "i18n", required: true },
    ],
  },
  "sms-templates": {
    title: "SMS shablonlari",
    nameField: "key",
    fields: [
      { key: "key", label: "Kalit", type: "text", required: true, placeholder: "appointment.reminder" },
      { key: "content_i18n", label: "Matn (i18n)", type: "i18n", required: true },
      triggerEvent(),
    ],
  },
  "email-templates": {
    title: "Email shablonlari",
    nameField: "key",
    fields: [
      { key: "key", label: "Kalit", type: "text", required: true },
      { key: "subject_i18n", label: "Sarlavha (i18n)", type: "i18n", required: true },
      { key: "content_html_i18n", label: "HTML (i18n)", type: "i18n", required: true },
      triggerEvent(),
    ],
  },
  "working-hours": {
    title: "Ish vaqti",
    nameField: "day_of_week",
    fields: [
      { key: "day_of_week", label: "Kun", type: "select", required: true, options: WEEKDAYS },
      { key: "open_from", label: "Ochilish (HH:MM)", type: "time", placeholder: "09:00" },
      { key: "close_to", label: "Yopilish (HH:MM)", type: "time", placeholder: "18:00" },
      { key: "is_closed", label: "Yopiq kun", type: "boolean" },
    ],
  },
  holidays: {
    title: "Bayramlar va dam olish kunlari",
    nameField: "name_i18n",
    fields: [
      { key: "date", label: "Sana (YYYY-MM-DD)", type: "date", required: true },
      i18nName(),
      { key: "is_closed", label: "Yopiq", type: "boolean", default: true },
      { key: "recurring_yearly", label: "Har yili takrorlanadi", type: "boolean" },
    ],
  },
  "custom-roles": {
    title: "Maxsus rollar",
    nameField: "name",
    fields: [
      textName,
      description,
      {
        key: "base_role",
        label: "Asosiy rol",
        type: "select",
        default: "staff",
        options: choices([
          ["staff", "Xodim"],
          ["doctor", "Shifokor"],
          ["nurse", "Hamshira"],
          ["receptionist", "Resepshn"],
          ["cashier", "Kassir"],
          ["pharmacist", "Farmatsevt"],
          ["lab_technician", "Lab texnigi"],
          ["clinic_admin", "Administrator"],
        ]),
      },
    ],
  },
  "marketing-segments": {
    title: "Marketing segmentlari",
    nameField: "name",
    fields: [textName, description, { key: "is_dynamic", label: "Dinamik (avtomatik yangilanadi)", type: "boolean", default: true }],
  },
  "loyalty-rules": {
    title: "Loyalti qoidalari",
    nameField: "name",
    fields: [textName, triggerEvent(true), { key: "points_awarded", label: "Ball", type: "number", required: true }],
  },
  "room-tariffs": {
    title: "Xona tariflari",
    nameField: "tariff_name",
    fields: [
      { key: "room_id", label: "Xona ID (UUID)", type: "text", required: true },
      { key: "tariff_name", label: "Tarif nomi", type: "text", required: true },
      price,
      {
        key: "duration_unit",
        label: "Vaqt birligi",
        type: "select",
        default: "day",
        options: choices([
          ["hour", "Soat"],
          ["day", "Kun"],
          ["week", "Hafta"],
        ]),
      },
    ],
  },
  "diagnostic-preparations": {
    title: "Diagnostika tayyorgarlik",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      { key: "instructions_i18n", label: "Yo‘riqnoma (i18n)", type: "i18n", required: true },
      { key: "duration_before_hours", label: "Oldindan (soat)", type: "number" },
    ],
  },
};

/** The form of an entity that has none of its own: one required name. */
export const FALLBACK_CONFIG: EntityConfig = { title: "Katalog", nameField: "name", fields: [textName] };

export function entityConfig(entity: string): EntityConfig {
  return Object.hasOwn(ENTITY_CONFIGS, entity) ? (ENTITY_CONFIGS[entity] ?? FALLBACK_CONFIG) : FALLBACK_CONFIG;
}
