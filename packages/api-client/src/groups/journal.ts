import { z } from "zod";
import { checked } from "../answer";
import type { HttpMethods } from "../client";
import { queryString } from "../query";

const nullableText = z.string().nullable();
const i18nText = z.record(z.string(), z.string());

/** Where a feed row comes from; later sources add their own keys. */
export const JOURNAL_SOURCES = [
  "transaction",
  "pharmacy_sale",
  "inpatient_stay",
  "inpatient_ledger",
  "inpatient_discharge",
  "inpatient_transfer",
  "inpatient_assignment",
  "inpatient_doctor_change",
  "inpatient_meal_period",
  "appointment",
  "expense",
  "shift_opened",
  "shift_closed",
] as const;

/** The source filter of the feed (sent as `source`). */
export type JournalSourceFilter =
  | "all"
  | "transactions"
  | "pharmacy"
  | "inpatient"
  | "ledger"
  | "appointments"
  | "expenses"
  | "shifts";

export type JournalStatus = "paid" | "debt" | "refund" | "expense" | "pending" | "partial" | "transfer";

export const journalFeedItemSchema = z.object({
  name: z.string(),
  quantity: z.number().int(),
  amount_uzs: z.number().int(),
});

export const journalFeedEntrySchema = z.object({
  id: z.string(),
  source: z.string(),
  ref_id: z.string(),
  occurred_at: z.string(),
  patient_id: nullableText,
  patient_name: nullableText,
  patient_phone: nullableText,
  doctor_name: nullableText,
  diagnosis: nullableText,
  amount_uzs: z.number().int(),
  status: z.string(),
  payment_method: nullableText,
  description: nullableText,
  note: nullableText,
  cashier_name: nullableText,
  is_void: z.boolean(),
  department: nullableText.optional(),
  register: z.string().optional(),
  items: z.array(journalFeedItemSchema).optional(),
  /** Pass the last row's cursor as `before` to read the next (older) page. */
  cursor: z.string(),
});
export type JournalFeedEntry = z.output<typeof journalFeedEntrySchema>;

export interface JournalFeedParams {
  /** ISO moments. */
  from?: string | null;
  to?: string | null;
  source?: JournalSourceFilter | null;
  search?: string | null;
  /** An exact amount (so'm); with `amount_tolerance` a band around it. */
  amount?: number | null;
  amount_tolerance?: number | null;
  include_void?: boolean | null;
  /** 1..500; the server's default is 300. */
  limit?: number | null;
  register?: "reception" | "inpatient" | null;
  /** The `cursor` of the last row of the page before. */
  before?: string | null;
}

export const journalSummarySchema = z.object({
  revenue: z.number().int(),
  refunds: z.number().int(),
  expenses: z.number().int(),
  payroll: z.number().int(),
  commission_accrued: z.number().int(),
  pharmacy_profit: z.number().int(),
  profit: z.number().int(),
  pharmacy_debt_window: z.number().int(),
  window: z.object({ from: z.string(), to: z.string() }),
});
export type JournalSummary = z.output<typeof journalSummarySchema>;

export interface JournalSummaryParams {
  from?: string | null;
  to?: string | null;
  register?: "reception" | "inpatient" | null;
}

export const journalLayoutRowSchema = z.object({
  source_key: z.string(),
  display_label_i18n: i18nText,
  color_tone: z.string(),
  icon_key: z.string(),
  sort_order: z.number().int(),
  is_visible: z.boolean(),
  is_locked_label: z.boolean(),
  is_locked_color: z.boolean(),
  is_locked_icon: z.boolean(),
  is_locked_order: z.boolean(),
  is_locked_visible: z.boolean(),
});
export type JournalLayoutRow = z.output<typeof journalLayoutRowSchema>;

export const journalLayoutOverrideSchema = z.object({
  id: z.string(),
  clinic_id: z.string(),
  source_key: z.string(),
  display_label_i18n: i18nText.nullable(),
  color_tone: nullableText,
  icon_key: nullableText,
  sort_order: z.number().int().nullable(),
  is_visible: z.boolean().nullable(),
});
export type JournalLayoutOverride = z.output<typeof journalLayoutOverrideSchema>;

/** Fields left out keep their value; null clears the override of that field. */
export interface JournalLayoutOverrideBody {
  source_key: string;
  display_label_i18n?: Record<string, string> | null;
  color_tone?: string | null;
  icon_key?: string | null;
  sort_order?: number | null;
  is_visible?: boolean | null;
}

export const journalPinStateSchema = z.object({
  /** The PIN every new clinic starts with (a server setting). */
  initial_pin: z.string(),
  /** False while the clinic still has its initial PIN. */
  changed: z.boolean(),
});
export type JournalPinState = z.output<typeof journalPinStateSchema>;

const okSchema = z.object({ ok: z.boolean() });

export const journalNoteSchema = z.object({
  id: z.string(),
  ref_type: z.string(),
  ref_id: z.string(),
  note: z.string(),
  created_at: z.string(),
  updated_at: z.string(),
  author: z.object({ id: nullableText, full_name: nullableText }),
});
export type JournalNote = z.output<typeof journalNoteSchema>;

const idSchema = z.object({ id: z.string() });

/** What a journal entry can be cancelled as: a pending visit or an expense (payments are corrected or binned). */
export type JournalVoidSource = "appointment" | "expense";

export function createJournalGroup(http: HttpMethods) {
  return {
    feed: (params: JournalFeedParams = {}) =>
      checked(
        z.array(journalFeedEntrySchema),
        http.get(
          `/api/v1/journal/feed${queryString({
            from: params.from,
            to: params.to,
            source: params.source === "all" ? undefined : params.source,
            search: params.search,
            amount: params.amount,
            amount_tolerance: params.amount_tolerance,
            include_void: params.include_void,
            limit: params.limit,
            register: params.register,
            before: params.before,
          })}`,
        ),
      ),
    summary: (params: JournalSummaryParams = {}) =>
      checked(
        journalSummarySchema,
        http.get(`/api/v1/journal/summary${queryString({ from: params.from, to: params.to, register: params.register })}`),
      ),
    layout: () => checked(z.array(journalLayoutRowSchema), http.get("/api/v1/journal/layout")),
    listOverrides: () => checked(z.array(journalLayoutOverrideSchema), http.get("/api/v1/journal/layout/overrides")),
    upsertOverride: (body: JournalLayoutOverrideBody) =>
      checked(journalLayoutOverrideSchema, http.post("/api/v1/journal/layout/overrides", body)),
    deleteOverride: (sourceKey: string) =>
      checked(okSchema, http.delete(`/api/v1/journal/layout/overrides/${encodeURIComponent(sourceKey)}`)),
    /** Whether the clinic still has its initial journal PIN, and that PIN (owner roles). */
    pinState: () => checked(journalPinStateSchema, http.get("/api/v1/journal/pin")),
    verifyPin: (pin: string) => checked(okSchema, http.post("/api/v1/journal/pin/verify", { pin })),
    changePin: (current_pin: string, new_pin: string) =>
      checked(okSchema, http.post("/api/v1/journal/pin/change", { current_pin, new_pin })),
    /** Notes on one entry (`ref_type` a feed source, `ref_id` its record), oldest first. */
    listNotes: (refType: string, refId: string) =>
      checked(z.array(journalNoteSchema), http.get(`/api/v1/journal/notes/${encodeURIComponent(refType)}/${encodeURIComponent(refId)}`)),
    createNote: (body: { ref_type: string; ref_id: string; note: string }) => checked(idSchema, http.post("/api/v1/journal/notes", body)),
    updateNote: (id: string, note: string) => checked(idSchema, http.patch(`/api/v1/journal/notes/${encodeURIComponent(id)}`, { note })),
    deleteNote: (id: string) => checked(okSchema, http.delete(`/api/v1/journal/notes/${encodeURIComponent(id)}`)),
    /** Cancels a pending visit or voids an expense, with the journal PIN. */
    voidEntry: (source: JournalVoidSource, ref_id: string, pin: string) =>
      checked(okSchema, http.post("/api/v1/journal/void", { source, ref_id, pin })),
  };
}

export type JournalGroup = ReturnType<typeof createJournalGroup>;
