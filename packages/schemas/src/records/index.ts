export * from "./enums";
export * from "./patient";
export * from "./appointment";
export * from "./service";
export * from "./transaction";
export * from "./referral";
export * from "./prescription";
export * from "./receipt-settings";
export {
  CALENDAR_DAY_PATTERN,
  EMAIL_PATTERN,
  ISO_MOMENT_PATTERN,
  MULTI_LINE_PATTERN,
  SCHEDULE_TIME_PATTERN,
  SINGLE_LINE_PATTERN,
  UUID_PATTERN,
} from "./patterns";
export { birthDate, clinicToday, dayRangeMessage, EARLIEST_BIRTH_DATE } from "./day";
export { lineText, noteText, TEXT_LIMITS, type TextKind } from "./text-limits";
export { RULE_MESSAGES } from "./messages";
export { validateRecord, type FieldErrors, type Validation } from "./validate";
export { RECORD_SCHEMAS, type RecordSchemaName } from "./registry";
