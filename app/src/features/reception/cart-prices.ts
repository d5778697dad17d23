import type { BookableService } from "@tulpor/api-client";
import { pickName, type CartItem } from "./cart";
import { currency } from "./money-text";

/** A cart line whose price changed in the catalogue; `newPrice` null: the service is gone. */
export interface PriceChange {
  serviceId: string;
  name: string;
  oldPrice: number;
  newPrice: number | null;
}

/**
 * The cart at the catalogue's current prices: each line takes its service's current record
 * (quantity and discount stay; a discount above the new line amount is cut to it); a line whose
 * service is no longer listed leaves the cart. Returns the new cart and what changed.
 */
export function repriceCart(cart: readonly CartItem[], catalogue: readonly BookableService[]): { cart: CartItem[]; changes: PriceChange[] } {
  const byId = new Map(catalogue.map((service) => [service.id, service]));
  const changes: PriceChange[] = [];
  const next = cart.flatMap((item): CartItem[] => {
    const current = byId.get(item.service.id);
    const name = pickName(item.service);
    if (!current) {
      changes.push({ serviceId: item.service.id, name, oldPrice: item.service.price_uzs, newPrice: null });
      return [];
    }
    if (current.price_uzs !== item.service.price_uzs) {
      changes.push({ serviceId: item.service.id, name, oldPrice: item.service.price_uzs, newPrice: current.price_uzs });
    }
    return [{ ...item, service: current, discount_uzs: Math.min(item.discount_uzs, current.price_uzs * item.quantity) }];
  });
  return { cart: next, changes };
}

type Translate = (key: string, fallback: string, values: Record<string, string>) => string;

/** "Konsultatsiya: 50 000 so‘m → 60 000 so‘m", or "…: ro‘yxatda yo‘q, …" for a gone service. */
export function priceChangeText(change: PriceChange, t: Translate): string {
  if (change.newPrice === null) return t("reception.desk.priceGone", "{{name}}: ro‘yxatda yo‘q, savatdan olib tashlandi", { name: change.name });
  return `${change.name}: ${currency(change.oldPrice)} → ${currency(change.newPrice)}`;
}
