import type { JournalStatus } from "@tulpor/api-client";
import type { FeedEntry } from "./feed-types";

/** A text looked up by key, with its Uzbek default beside it. */
export interface Label {
  labelKey: string;
  label: string;
}

export type Tone = "green" | "red" | "amber" | "grey" | "blue" | "orange" | "sky";

/** Each status: its label and colour. */
export const STATUS_META: Readonly<Record<JournalStatus, Label & { tone: Tone }>> = {
  paid: { labelKey: "journal.status.paid", label: "To'langan", tone: "green" },
  debt: { labelKey: "journal.status.debt", label: "Qarzdor", tone: "red" },
  refund: { labelKey: "journal.status.refund", label: "Qaytarilgan", tone: "amber" },
  expense: { labelKey: "journal.status.expense", label: "Rasxot", tone: "grey" },
  pending: { labelKey: "journal.status.pending", label: "Kutmoqda", tone: "blue" },
  partial: { labelKey: "journal.status.partial", label: "Qisman", tone: "orange" },
  transfer: { labelKey: "journal.status.transfer", label: "Ko'chirma", tone: "sky" },
};

export function statusMeta(status: string): (Label & { tone: Tone }) | null {
  return Object.hasOwn(STATUS_META, status) ? STATUS_META[status as JournalStatus] : null;
}

/** Background, text and border classes of a tone, light and dark. */
export const TONE_CLASS: Readonly<Record<Tone, string>> = {
  green: "bg-emerald-100 text-emerald-800 border-emerald-300 dark:bg-emerald-950 dark:text-emerald-200",
  red: "bg-red-100 text-red-800 border-red-300 dark:bg-red-950 dark:text-red-200",
  amber: "bg-amber-100 text-amber-800 border-amber-300 dark:bg-amber-950 dark:text-amber-200",
  grey: "bg-slate-100 text-slate-700 border-slate-300 dark:bg-slate-800 dark:text-slate-200",
  blue: "bg-blue-100 text-blue-800 border-blue-300 dark:bg-blue-950 dark:text-blue-200",
  orange: "bg-orange-100 text-orange-800 border-orange-300 dark:bg-orange-950 dark:text-orange-200",
  sky: "bg-sky-100 text-sky-800 border-sky-300 dark:bg-sky-950 dark:text-sky-200",
};

export type StatusFilter = "all" | "pending" | "paid" | "debt";

export const STATUS_FILTERS: readonly (Label & { value: StatusFilter })[] = [
  { value: "all", labelKey: "journal.statusFilter.all", label: "Barcha holatlar" },
  { value: "pending", labelKey: "journal.statusFilter.pending", label: "Kutilmoqda" },
  { value: "paid", labelKey: "journal.statusFilter.paid", label: "To'langan" },
  { value: "debt", labelKey: "journal.statusFilter.debt", label: "Qarz" },
];

/** The rows a status filter keeps; "pending" keeps partly paid rows too. */
export function filterByStatus(rows: readonly FeedEntry[], filter: StatusFilter): FeedEntry[] {
  if (filter === "all") return [...rows];
  if (filter === "pending") return rows.filter((row) => row.status === "pending" || row.status === "partial");
  return rows.filter((row) => row.status === filter);
}

export type SourceFilter = "all" | "transactions" | "pharmacy" | "inpatient" | "ledger" | "appointments" | "expenses" | "shifts";

export const SOURCE_FILTERS: readonly (Label & { value: SourceFilter })[] = [
  { value: "all", labelKey: "journal.sourceFilter.all", label: "Barcha bo'limlar" },
  { value: "transactions", labelKey: "journal.sourceFilter.transactions", label: "Kassa" },
  { value: "pharmacy", labelKey: "journal.sourceFilter.pharmacy", label: "Dorixona" },
  { value: "inpatient", labelKey: "journal.sourceFilter.inpatient", label: "Statsionar" },
  { value: "ledger", labelKey: "journal.sourceFilter.ledger", label: "Statsionar hisob" },
  { value: "appointments", labelKey: "journal.sourceFilter.appointments", label: "Qabulxona" },
  { value: "expenses", labelKey: "journal.sourceFilter.expenses", label: "Rasxotlar" },
  { value: "shifts", labelKey: "journal.sourceFilter.shifts", label: "Smenalar" },
];

/** The compact journal under the reception desk has no shifts filter. */
export const RECEPTION_SOURCE_FILTERS = SOURCE_FILTERS.filter((filter) => filter.value !== "shifts");

/** The items of a row as "<name> ×<quantity>" joined by "; ". */
export function itemsText(entry: Pick<FeedEntry, "items">): string {
  return (entry.items ?? []).map((item) => `${item.name} ×${item.quantity}`).join("; ");
}
