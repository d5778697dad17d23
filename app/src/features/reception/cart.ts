import type { BookableService } from "@tulpor/api-client";

/** One line of the desk's cart. */
export interface CartItem {
  service: BookableService;
  /** 1 or more; a line whose quantity falls to 0 is removed. */
  quantity: number;
  /** Discount on the whole line, whole so'm; the desk starts it at 0 and carries it to the server. */
  discount_uzs: number;
}

/** A service's display name: "uz-Latn", else "ru", else the first text present, else "". */
export function pickName(service: Pick<BookableService, "name_i18n">): string {
  const names = service.name_i18n;
  const preferred = names["uz-Latn"] ?? names.ru;
  if (preferred) return preferred;
  return Object.values(names).find((text): text is string => typeof text === "string" && text !== "") ?? "";
}

/** max(0, price × quantity − discount). */
export function lineAmount(item: CartItem): number {
  return Math.max(0, item.service.price_uzs * item.quantity - item.discount_uzs);
}

export function cartTotal(cart: readonly CartItem[]): number {
  return cart.reduce((sum, item) => sum + lineAmount(item), 0);
}

/** Adds one unit: to the service's line when it is in the cart, else as a new last line. */
export function addToCart(cart: readonly CartItem[], service: BookableService): CartItem[] {
  if (cart.some((item) => item.service.id === service.id)) {
    return cart.map((item) => (item.service.id === service.id ? { ...item, quantity: item.quantity + 1 } : item));
  }
  return [...cart, { service, quantity: 1, discount_uzs: 0 }];
}

/** Changes a line's quantity by `delta`; a line that reaches 0 leaves the cart. */
export function changeQuantity(cart: readonly CartItem[], serviceId: string, delta: number): CartItem[] {
  return cart.flatMap((item) => {
    if (item.service.id !== serviceId) return [item];
    const quantity = item.quantity + delta;
    return quantity > 0 ? [{ ...item, quantity }] : [];
  });
}

/** Changes the last line's quantity; an empty cart stays empty. */
export function changeLastQuantity(cart: readonly CartItem[], delta: number): CartItem[] {
  const last = cart.at(-1);
  return last ? changeQuantity(cart, last.service.id, delta) : [...cart];
}

export function removeLine(cart: readonly CartItem[], serviceId: string): CartItem[] {
  return cart.filter((item) => item.service.id !== serviceId);
}
