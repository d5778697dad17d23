import type { CartItem } from "./cart";
import type { DeskPatient } from "./desk-patient";
import { isDeskPaymentMethod } from "./payment-methods";
import { DRAFT_DEFAULTS, type ReceptionDraft } from "./reception-form";

export const RECEPTION_DRAFT_KEY = "tulpor.receptionDraft.v1";

export type DraftField = keyof ReceptionDraft;

export const DRAFT_FIELDS: readonly DraftField[] = [
  "patient",
  "doctor",
  "cart",
  "paymentMethod",
  "paid",
  "debt",
  "notes",
  "paidEdited",
];

export function draftKey(field: DraftField): string {
  return `${RECEPTION_DRAFT_KEY}.${field}`;
}

/** Where the draft lives; reaching local storage itself throws when storage is disabled. */
export type StorageSource = () => Storage;

const localStore: StorageSource = () => window.localStorage;

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === "string";
const isWhole = (value: unknown): value is number => typeof value === "number" && Number.isInteger(value);

function isPatient(value: unknown): value is DeskPatient | null {
  return value === null || (isRecord(value) && isText(value.id) && isText(value.full_name));
}

function isCartItem(value: unknown): value is CartItem {
  if (!isRecord(value) || !isRecord(value.service)) return false;
  const { service } = value;
  return (
    isText(service.id) &&
    isRecord(service.name_i18n) &&
    isWhole(service.price_uzs) &&
    isWhole(value.quantity) &&
    value.quantity > 0 &&
    isWhole(value.discount_uzs)
  );
}

const FIELD_CHECKS: { [F in DraftField]: (value: unknown) => value is ReceptionDraft[F] } = {
  patient: isPatient,
  doctor: (value): value is string | null => value === null || isText(value),
  cart: (value): value is CartItem[] => Array.isArray(value) && value.every(isCartItem),
  paymentMethod: isDeskPaymentMethod,
  paid: isText,
  debt: isText,
  notes: isText,
  paidEdited: (value): value is boolean => typeof value === "boolean",
};

/** One stored field; an absent key, unreadable JSON, a value of the wrong shape or a storage error give the default. */
export function readDraftField<F extends DraftField>(field: F, storage: StorageSource = localStore): ReceptionDraft[F] {
  try {
    const stored = storage().getItem(draftKey(field));
    if (stored === null) return DRAFT_DEFAULTS[field];
    const value: unknown = JSON.parse(stored);
    return FIELD_CHECKS[field](value) ? value : DRAFT_DEFAULTS[field];
  } catch {
    return DRAFT_DEFAULTS[field];
  }
}

export function readDraft(storage: StorageSource = localStore): ReceptionDraft {
  return {
    patient: readDraftField("patient", storage),
    doctor: readDraftField("doctor", storage),
    cart: readDraftField("cart", storage),
    paymentMethod: readDraftField("paymentMethod", storage),
    paid: readDraftField("paid", storage),
    debt: readDraftField("debt", storage),
    notes: readDraftField("notes", storage),
    paidEdited: readDraftField("paidEdited", storage),
  };
}

/** Writes the fields whose values differ (by identity) between two drafts; storage errors are ignored. */
export function writeDraftChanges(before: ReceptionDraft, after: ReceptionDraft, storage: StorageSource = localStore): void {
  for (const field of DRAFT_FIELDS) {
    if (before[field] === after[field]) continue;
    try {
      storage().setItem(draftKey(field), JSON.stringify(after[field]));
    } catch {
      // Full or disabled storage: the draft is a convenience, the visit goes on without it.
    }
  }
}

/** Removes every stored field; storage errors are ignored. */
export function clearDraft(storage: StorageSource = localStore): void {
  for (const field of DRAFT_FIELDS) {
    try {
      storage().removeItem(draftKey(field));
    } catch {
      // As in writeDraftChanges.
    }
  }
}
