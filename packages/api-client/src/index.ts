export { createClient, TulporApiClient, type HttpMethods } from "./client";
export { errorFromAnswer, TulporApiError } from "./error";
export type { ExtraHeaders, HttpMethod, TulporApiClientOptions } from "./request";
export type {
  CatalogBody,
  CatalogGroup,
  CatalogListParams,
  CatalogPage,
  CatalogRow,
} from "./groups/catalog";
export type { Doctor, DoctorsGroup, PayrollDoctor } from "./groups/doctors";
export type { I18nText } from "./groups/i18n-text";
export type { BookableService, ServicesGroup, ServicesListParams } from "./groups/services";
export { queryString, type QueryValue } from "./query";
export type * from "./groups/cashier";
export type * from "./groups/nurse";
export type * from "./groups/shift-operators";
export type * from "./groups/shift-schedules";
export type * from "./groups/shifts";
export type * from "./groups/staff";
export type * from "./groups/appointments";
export type * from "./groups/patients";
export type * from "./groups/payment-qr";
export type * from "./groups/printers";
export type * from "./groups/reception";
export type * from "./groups/referrals";
export type * from "./groups/queues";
export { QUEUE_STATUSES } from "./groups/queues";
export type * from "./groups/journal";
export type * from "./groups/audit";
export type * from "./groups/transaction-corrections";
export type * from "./groups/trash";
export type * from "./groups/clinic-appointments";
export { JOURNAL_SOURCES } from "./groups/journal";
export { APPOINTMENT_REQUEST_STATUSES } from "./groups/clinic-appointments";
export type * from "./groups/doctor";
export { PATIENT_FILE_KINDS, PATIENT_FILES_BUCKET } from "./groups/doctor";
export type * from "./groups/icd10";
export { ICD10_SEARCH_MAX_LIMIT } from "./groups/icd10";
