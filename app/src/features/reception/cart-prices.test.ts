import { describe, expect, it } from "vitest";
import { cartTotal } from "./cart";
import { priceChangeText, repriceCart } from "./cart-prices";
import { line, service } from "./desk-test-data";

describe("re-reading the cart's prices", () => {
  it("takes the current prices, keeps quantities and discounts, drops gone services and says what changed", () => {
    const cart = [line("a", 50_000, 2, 10_000), line("b", 20_000), line("c", 30_000, 1, 30_000)];
    const { cart: next, changes } = repriceCart(cart, [service("a", 60_000), service("b", 20_000), service("d", 1)]);
    expect(next.map((item) => [item.service.id, item.service.price_uzs, item.quantity, item.discount_uzs])).toEqual([
      ["a", 60_000, 2, 10_000],
      ["b", 20_000, 1, 0],
    ]);
    expect(cartTotal(next)).toBe(130_000);
    expect(changes.map((change) => priceChangeText(change, (_key, fallback, values) => fallback.replace("{{name}}", values.name ?? ""))).map((text) => text.replaceAll("\u00a0", " "))).toEqual([
      "Xizmat a: 50 000 so‘m → 60 000 so‘m",
      "Xizmat c: ro‘yxatda yo‘q, savatdan olib tashlandi",
    ]);
  });

  it("cuts a discount that the lower price no longer covers", () => {
    const { cart } = repriceCart([line("a", 50_000, 1, 40_000)], [service("a", 30_000)]);
    expect(cart[0]?.discount_uzs).toBe(30_000);
  });
});
