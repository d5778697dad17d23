import type { CatalogField, EntityConfig, FieldChoice } from "./entity-config";

/** Weekday codes of `working-hours`, Sunday = "0". */
export const WEEKDAYS: readonly FieldChoice[] = [
  { value: "0", labelKey: "settings.catalogChoice.weekday.0", label: "Yakshanba" },
  { value: "1", labelKey: "settings.catalogChoice.weekday.1", label: "Dushanba" },
  { value: "2", labelKey: "settings.catalogChoice.weekday.2", label: "Seshanba" },
  { value: "3", labelKey: "settings.catalogChoice.weekday.3", label: "Chorshanba" },
  { value: "4", labelKey: "settings.catalogChoice.weekday.4", label: "Payshanba" },
  { value: "5", labelKey: "settings.catalogChoice.weekday.5", label: "Juma" },
  { value: "6", labelKey: "settings.catalogChoice.weekday.6", label: "Shanba" },
];

const i18nName = (required = true): CatalogField => ({ key: "name_i18n", labelKey: "settings.catalogField.name_i18n", label: "Nomi", type: "i18n", required });
const textName: CatalogField = { key: "name", labelKey: "settings.catalogField.name", label: "Nomi", type: "text", required: true };
const price: CatalogField = { key: "price_uzs", labelKey: "settings.catalogField.price_uzs", label: "Narxi (UZS)", type: "number", required: true, min: 0 };
const commission: CatalogField = { key: "commission_percent", labelKey: "settings.catalogField.commission_percent", label: "Komissiya (%)", type: "number", default: 0 };
const sortOrder: CatalogField = { key: "sort_order", labelKey: "settings.catalogField.sort_order", label: "Tartib", type: "number", default: 0 };
const description: CatalogField = { key: "description", labelKey: "settings.catalogField.description", label: "Izoh", type: "textarea" };
const triggerEvent = (required = false): CatalogField => ({ key: "trigger_event", labelKey: "settings.catalogField.trigger_event", label: "Trigger hodisa", type: "text", required });

/** The form of every catalog entity, keyed by its address segment. */
export const ENTITY_CONFIGS: Readonly<Record<string, EntityConfig>> = {
  services: {
    titleKey: "settings.catalogTitle.services", title: "Xizmatlar",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      price,
      { key: "duration_min", labelKey: "settings.catalogField.duration_min", label: "Davomiyligi (min)", type: "number", default: 30, min: 1 },
      { key: "doctor_required", labelKey: "settings.catalogField.doctor_required", label: "Shifokor talab etiladi", type: "boolean", default: true },
      { key: "is_insurance_covered", labelKey: "settings.catalogField.is_insurance_covered", label: "Sug‘urta qoplanadi", type: "boolean" },
      { key: "sku", labelKey: "settings.catalogField.sku", label: "SKU (ixtiyoriy)", type: "text" },
    ],
  },
  "service-categories": {
    titleKey: "settings.catalogTitle.service-categories", title: "Xizmat kategoriyalari",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      { key: "icon", labelKey: "settings.catalogField.iconLucide", label: "Ikonka (lucide nomi)", type: "text" },
      { key: "color", labelKey: "settings.catalogField.colorHex", label: "Rang (#hex)", type: "text" },
      sortOrder,
    ],
  },
  rooms: {
    titleKey: "settings.catalogTitle.rooms", title: "Xonalar",
    nameField: "number",
    fields: [
      { key: "number", labelKey: "settings.catalogField.number", label: "Raqam", type: "text", required: true, placeholder: "101" },
      { key: "floor", labelKey: "settings.catalogField.floor", label: "Qavat", type: "number" },
      i18nName(false),
      {
        key: "type",
        labelKey: "settings.catalogField.type",
        label: "Turi",
        type: "select",
        options: [
          { value: "consult", labelKey: "settings.catalogChoice.roomType.consult", label: "Konsultatsiya" },
          { value: "procedure", labelKey: "settings.catalogChoice.roomType.procedure", label: "Muolaja" },
          { value: "ward", labelKey: "settings.catalogChoice.roomType.ward", label: "Palata" },
          { value: "diagnostic", labelKey: "settings.catalogChoice.roomType.diagnostic", label: "Diagnostika" },
          { value: "lab", labelKey: "settings.catalogChoice.roomType.lab", label: "Laboratoriya" },
          { value: "operating", labelKey: "settings.catalogChoice.roomType.operating", label: "Operatsiya" },
        ],
      },
      { key: "capacity", labelKey: "settings.catalogField.capacity", label: "Sig‘im", type: "number", default: 1, min: 1 },
      { key: "hourly_price_uzs", labelKey: "settings.catalogField.hourly_price_uzs", label: "Soatlik narxi (UZS)", type: "number" },
      { key: "daily_price_uzs", labelKey: "settings.catalogField.daily_price_uzs", label: "Kunlik narxi (UZS)", type: "number" },
      { key: "half_day_price_uzs", labelKey: "settings.catalogField.half_day_price_uzs", label: "Yarim kunlik narxi (UZS)", type: "number" },
      { key: "meal_daily_uzs", labelKey: "settings.catalogField.meal_daily_uzs", label: "Ovqat narxi/kun (UZS)", type: "number" },
      {
        key: "tier",
        labelKey: "settings.catalogField.tier",
        label: "Toifa (statsionar)",
        type: "select",
        options: [
          { value: "lyuks", labelKey: "settings.catalogChoice.roomTier.lyuks", label: "Lyuks" },
          { value: "comfort", labelKey: "settings.catalogChoice.roomTier.comfort", label: "Komfort" },
          { value: "standart", labelKey: "settings.catalogChoice.roomTier.standart", label: "Standart" },
          { value: "depozit", labelKey: "settings.catalogChoice.roomTier.depozit", label: "Depozit (virtual)" },
        ],
      },
      { key: "section", labelKey: "settings.catalogField.section", label: "Bo‘lim", type: "text", placeholderKey: "settings.catalogPlaceholder.section", placeholder: "A-kardiologiya" },
      { key: "building", labelKey: "settings.catalogField.building", label: "Bino", type: "text", placeholderKey: "settings.catalogPlaceholder.building", placeholder: "A bino" },
      { key: "includes_meals", labelKey: "settings.catalogField.includes_meals", label: "Ovqat ham", type: "boolean" },
    ],
  },
  "diagnostic-types": {
    titleKey: "settings.catalogTitle.diagnostic-types", title: "Diagnostika turlari",
    nameField: "name_i18n",
    fields: [
      { key: "category_id", labelKey: "settings.catalogField.category_id", label: "Kategoriya ID (UUID)", type: "text", required: true },
      { key: "code", labelKey: "settings.catalogField.code", label: "Kod", type: "text" },
      i18nName(),
      price,
      { key: "duration_min", labelKey: "settings.catalogField.duration_min", label: "Davomiyligi (min)", type: "number", default: 30 },
      {
        key: "result_kind",
        labelKey: "settings.catalogField.result_kind",
        label: "Natija turi",
        type: "select",
        default: "report_only",
        options: [
          { value: "report_only", labelKey: "settings.catalogChoice.resultKind.report_only", label: "Faqat xulosa" },
          { value: "image_plus_report", labelKey: "settings.catalogChoice.resultKind.image_plus_report", label: "Rasm + xulosa" },
          { value: "numeric", labelKey: "settings.catalogChoice.resultKind.numeric", label: "Raqamli ko‘rsatkich" },
        ],
      },
    ],
  },
  "diagnostic-categories": {
    titleKey: "settings.catalogTitle.diagnostic-categories", title: "Diagnostika kategoriyalari",
    nameField: "name_i18n",
    fields: [i18nName(), { key: "icon", labelKey: "settings.catalogField.icon", label: "Ikonka", type: "text" }, sortOrder],
  },
  "diagnostic-equipment": {
    titleKey: "settings.catalogTitle.diagnostic-equipment", title: "Diagnostika uskunalari",
    nameField: "name",
    fields: [
      textName,
      { key: "manufacturer", labelKey: "settings.catalogField.manufacturer", label: "Ishlab chiqaruvchi", type: "text" },
      { key: "model", labelKey: "settings.catalogField.model", label: "Model", type: "text" },
      { key: "serial_number", labelKey: "settings.catalogField.serial_number", label: "Seriya raqami", type: "text" },
    ],
  },
  "lab-tests": {
    titleKey: "settings.catalogTitle.lab-tests", title: "Laboratoriya tahlillari",
    nameField: "name_i18n",
    fields: [
      { key: "code", labelKey: "settings.catalogField.code_lab", label: "LOINC / ICD-10 kod", type: "text", placeholder: "2345-7" },
      i18nName(),
      price,
      { key: "unit", labelKey: "settings.catalogField.unit", label: "O‘lchov birligi", type: "text", placeholder: "mg/dL" },
      { key: "reference_range_male", labelKey: "settings.catalogField.reference_range_male", label: "Norma (erkak)", type: "text" },
      { key: "reference_range_female", labelKey: "settings.catalogField.reference_range_female", label: "Norma (ayol)", type: "text" },
    ],
  },
  "lab-test-categories": { titleKey: "settings.catalogTitle.lab-test-categories", title: "Lab kategoriyalari", nameField: "name_i18n", fields: [i18nName()] },
  medications: {
    titleKey: "settings.catalogTitle.medications", title: "Dorilar",
    nameField: "name",
    fields: [
      textName,
      { key: "manufacturer", labelKey: "settings.catalogField.manufacturer", label: "Ishlab chiqaruvchi", type: "text" },
      { key: "strength", labelKey: "settings.catalogField.strength", label: "Dozasi", type: "text", placeholder: "500 mg" },
      { key: "form", labelKey: "settings.catalogField.form", label: "Shakli", type: "text", placeholderKey: "settings.catalogPlaceholder.form", placeholder: "tabletka" },
      price,
      { key: "stock", labelKey: "settings.catalogField.stock", label: "Ombordagi soni", type: "number", default: 0 },
      { key: "barcode", labelKey: "settings.catalogField.barcode", label: "Shtrix-kod", type: "text" },
    ],
  },
  "medication-categories": { titleKey: "settings.catalogTitle.medication-categories", title: "Dori kategoriyalari", nameField: "name_i18n", fields: [i18nName()] },
  suppliers: {
    titleKey: "settings.catalogTitle.suppliers", title: "Ta’minotchilar",
    nameField: "name",
    fields: [
      textName,
      { key: "contact_person", labelKey: "settings.catalogField.contact_person", label: "Mas’ul shaxs", type: "text" },
      { key: "phone", labelKey: "settings.catalogField.phone", label: "Telefon", type: "text", placeholder: "+998..." },
      { key: "email", labelKey: "settings.catalogField.email", label: "Email", type: "text" },
    ],
  },
  "expense-categories": {
    titleKey: "settings.catalogTitle.expense-categories", title: "Xarajat kategoriyalari",
    nameField: "name_i18n",
    fields: [i18nName(), { key: "icon", labelKey: "settings.catalogField.icon", label: "Ikonka", type: "text" }, { key: "color", labelKey: "settings.catalogField.color", label: "Rang", type: "text" }],
  },
  "payment-methods": {
    titleKey: "settings.catalogTitle.payment-methods", title: "To‘lov usullari",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      {
        key: "type",
        labelKey: "settings.catalogField.type",
        label: "Turi",
        type: "select",
        required: true,
        options: [
          { value: "cash", labelKey: "settings.catalogChoice.paymentType.cash", label: "Naqd" },
          { value: "card", labelKey: "settings.catalogChoice.paymentType.card", label: "Karta" },
          { value: "transfer", labelKey: "settings.catalogChoice.paymentType.transfer", label: "O‘tkazma" },
          { value: "click", labelKey: "settings.catalogChoice.paymentType.click", label: "Click" },
          { value: "payme", labelKey: "settings.catalogChoice.paymentType.payme", label: "Payme" },
          { value: "uzum", labelKey: "settings.catalogChoice.paymentType.uzum", label: "Uzum" },
          { value: "humo", labelKey: "settings.catalogChoice.paymentType.humo", label: "Humo" },
          { value: "uzcard", labelKey: "settings.catalogChoice.paymentType.uzcard", label: "Uzcard" },
          { value: "kaspi", labelKey: "settings.catalogChoice.paymentType.kaspi", label: "Kaspi" },
          { value: "insurance", labelKey: "settings.catalogChoice.paymentType.insurance", label: "Sug‘urta" },
        ],
      },
      commission,
    ],
  },
  "discount-rules": {
    titleKey: "settings.catalogTitle.discount-rules", title: "Chegirma qoidalari",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      {
        key: "type",
        labelKey: "settings.catalogField.type",
        label: "Turi",
        type: "select",
        required: true,
        options: [
          { value: "percent", labelKey: "settings.catalogChoice.discountType.percent", label: "Foiz (%)" },
          { value: "fixed", labelKey: "settings.catalogChoice.discountType.fixed", label: "Fiksirlangan (UZS)" },
        ],
      },
      { key: "value", labelKey: "settings.catalogField.value", label: "Qiymati", type: "number", required: true, min: 0 },
    ],
  },
  "insurance-companies": {
    titleKey: "settings.catalogTitle.insurance-companies", title: "Sug‘urta kompaniyalari",
    nameField: "name",
    fields: [textName, { key: "contract_no", labelKey: "settings.catalogField.contract_no", label: "Shartnoma raqami", type: "text" }, commission],
  },
  "referral-partners": {
    titleKey: "settings.catalogTitle.referral-partners", title: "Yo‘llanma sheriklari",
    nameField: "name",
    fields: [textName, { key: "type", labelKey: "settings.catalogField.type", label: "Turi", type: "text" }, commission],
  },
  "document-templates": {
    titleKey: "settings.catalogTitle.document-templates", title: "Hujjat shablonlari",
    nameField: "name_i18n",
    fields: [
      {
        key: "kind",
        labelKey: "settings.catalogField.kind",
        label: "Turi",
        type: "select",
        required: true,
        options: [
          { value: "receipt", labelKey: "settings.catalogChoice.documentKind.receipt", label: "Chek" },
          { value: "prescription", labelKey: "settings.catalogChoice.documentKind.prescription", label: "Retsept" },
          { value: "certificate", labelKey: "settings.catalogChoice.documentKind.certificate", label: "Guvohnoma" },
          { value: "invoice", labelKey: "settings.catalogChoice.documentKind.invoice", label: "Hisob-faktura" },
          { value: "discharge_summary", labelKey: "settings.catalogChoice.documentKind.discharge_summary", label: "Chiqish xulosasi" },
        ],
      },
      i18nName(),
      { key: "content_html_i18n", labelKey: "settings.catalogField.content_html_i18n", label: "HTML tarkibi (i18n)", type: "i18n", required: true },
    ],
  },
  "sms-templates": {
    titleKey: "settings.catalogTitle.sms-templates", title: "SMS shablonlari",
    nameField: "key",
    fields: [
      { key: "key", labelKey: "settings.catalogField.key", label: "Kalit", type: "text", required: true, placeholder: "appointment.reminder" },
      { key: "content_i18n", labelKey: "settings.catalogField.content_i18n", label: "Matn (i18n)", type: "i18n", required: true },
      triggerEvent(),
    ],
  },
  "email-templates": {
    titleKey: "settings.catalogTitle.email-templates", title: "Email shablonlari",
    nameField: "key",
    fields: [
      { key: "key", labelKey: "settings.catalogField.key", label: "Kalit", type: "text", required: true },
      { key: "subject_i18n", labelKey: "settings.catalogField.subject_i18n", label: "Sarlavha (i18n)", type: "i18n", required: true },
      { key: "content_html_i18n", labelKey: "settings.catalogField.content_html_i18n_short", label: "HTML (i18n)", type: "i18n", required: true },
      triggerEvent(),
    ],
  },
  "working-hours": {
    titleKey: "settings.catalogTitle.working-hours", title: "Ish vaqti",
    nameField: "day_of_week",
    fields: [
      { key: "day_of_week", labelKey: "settings.catalogField.day_of_week", label: "Kun", type: "select", required: true, options: WEEKDAYS },
      { key: "open_from", labelKey: "settings.catalogField.open_from", label: "Ochilish", type: "time", placeholder: "09:00" },
      { key: "close_to", labelKey: "settings.catalogField.close_to", label: "Yopilish", type: "time", placeholder: "18:00" },
      { key: "is_closed", labelKey: "settings.catalogField.is_closed", label: "Yopiq kun", type: "boolean" },
    ],
  },
  holidays: {
    titleKey: "settings.catalogTitle.holidays", title: "Bayramlar va dam olish kunlari",
    nameField: "name_i18n",
    fields: [
      { key: "date", labelKey: "settings.catalogField.date", label: "Sana", type: "date", required: true },
      i18nName(),
      { key: "is_closed", labelKey: "settings.catalogField.is_closed_holiday", label: "Yopiq", type: "boolean", default: true },
      { key: "recurring_yearly", labelKey: "settings.catalogField.recurring_yearly", label: "Har yili takrorlanadi", type: "boolean" },
    ],
  },
  "custom-roles": {
    titleKey: "settings.catalogTitle.custom-roles", title: "Maxsus rollar",
    nameField: "name",
    fields: [
      textName,
      description,
      {
        key: "base_role",
        labelKey: "settings.catalogField.base_role",
        label: "Asosiy rol",
        type: "select",
        default: "staff",
        options: [
          { value: "staff", labelKey: "settings.catalogChoice.baseRole.staff", label: "Xodim" },
          { value: "doctor", labelKey: "settings.catalogChoice.baseRole.doctor", label: "Shifokor" },
          { value: "nurse", labelKey: "settings.catalogChoice.baseRole.nurse", label: "Hamshira" },
          { value: "receptionist", labelKey: "settings.catalogChoice.baseRole.receptionist", label: "Resepshn" },
          { value: "cashier", labelKey: "settings.catalogChoice.baseRole.cashier", label: "Kassir" },
          { value: "pharmacist", labelKey: "settings.catalogChoice.baseRole.pharmacist", label: "Farmatsevt" },
          { value: "lab_technician", labelKey: "settings.catalogChoice.baseRole.lab_technician", label: "Lab texnigi" },
          { value: "clinic_admin", labelKey: "settings.catalogChoice.baseRole.clinic_admin", label: "Administrator" },
        ],
      },
    ],
  },
  "marketing-segments": {
    titleKey: "settings.catalogTitle.marketing-segments", title: "Marketing segmentlari",
    nameField: "name",
    fields: [textName, description, { key: "is_dynamic", labelKey: "settings.catalogField.is_dynamic", label: "Dinamik (avtomatik yangilanadi)", type: "boolean", default: true }],
  },
  "loyalty-rules": {
    titleKey: "settings.catalogTitle.loyalty-rules", title: "Loyalti qoidalari",
    nameField: "name",
    fields: [textName, triggerEvent(true), { key: "points_awarded", labelKey: "settings.catalogField.points_awarded", label: "Ball", type: "number", required: true }],
  },
  "room-tariffs": {
    titleKey: "settings.catalogTitle.room-tariffs", title: "Xona tariflari",
    nameField: "tariff_name",
    fields: [
      { key: "room_id", labelKey: "settings.catalogField.room_id", label: "Xona ID (UUID)", type: "text", required: true },
      { key: "tariff_name", labelKey: "settings.catalogField.tariff_name", label: "Tarif nomi", type: "text", required: true },
      price,
      {
        key: "duration_unit",
        labelKey: "settings.catalogField.duration_unit",
        label: "Vaqt birligi",
        type: "select",
        default: "day",
        options: [
          { value: "hour", labelKey: "settings.catalogChoice.durationUnit.hour", label: "Soat" },
          { value: "day", labelKey: "settings.catalogChoice.durationUnit.day", label: "Kun" },
          { value: "week", labelKey: "settings.catalogChoice.durationUnit.week", label: "Hafta" },
        ],
      },
    ],
  },
  "diagnostic-preparations": {
    titleKey: "settings.catalogTitle.diagnostic-preparations", title: "Diagnostika tayyorgarlik",
    nameField: "name_i18n",
    fields: [
      i18nName(),
      { key: "instructions_i18n", labelKey: "settings.catalogField.instructions_i18n", label: "Yo‘riqnoma (i18n)", type: "i18n", required: true },
      { key: "duration_before_hours", labelKey: "settings.catalogField.duration_before_hours", label: "Oldindan (soat)", type: "number" },
    ],
  },
};

/** The form of an entity that has none of its own: one required name. */
export const FALLBACK_CONFIG: EntityConfig = { titleKey: "settings.catalogTitle.fallback", title: "Katalog", nameField: "name", fields: [textName] };

export function entityConfig(entity: string): EntityConfig {
  return Object.hasOwn(ENTITY_CONFIGS, entity) ? (ENTITY_CONFIGS[entity] ?? FALLBACK_CONFIG) : FALLBACK_CONFIG;
}
