// Records for the desk's tests.
import type { BookableService } from "@tulpor/api-client";
import type { CartItem } from "./cart";
import { DRAFT_DEFAULTS, initialForm, type ReceptionForm } from "./reception-form";

export function service(id: string, price_uzs: number, name: BookableService["name_i18n"] = { "uz-Latn": `Xizmat ${id}` }): BookableService {
  return { id, name_i18n: name, price_uzs, duration_min: 15, doctor_required: false, category_id: null, sort_order: 0 };
}

export function line(id: string, price: number, quantity = 1, discount_uzs = 0): CartItem {
  return { service: service(id, price), quantity, discount_uzs };
}

/** A form as the desk would have it after start with these draft values. */
export function formWith(draft: Partial<ReceptionForm>): ReceptionForm {
  return { ...initialForm({ ...DRAFT_DEFAULTS, ...draft }), ...draft };
}
