import { describe, expect, it } from "vitest";
import { addToCart, cartTotal, changeLastQuantity, changeQuantity, lineAmount, pickName, removeLine } from "./cart";
import { line, service } from "./desk-test-data";

describe("display name", () => {
  it.each([
    { names: { "uz-Latn": "Qon tahlili", ru: "Анализ крови", en: "Blood test" }, shown: "Qon tahlili" },
    { names: { ru: "Анализ крови", en: "Blood test" }, shown: "Анализ крови" },
    { names: { en: "Blood test" }, shown: "Blood test" },
    { names: { "uz-Latn": "", kk: "Қан анализі" }, shown: "Қан анализі" },
    { names: {}, shown: "" },
  ])("$names → $shown", ({ names, shown }) => {
    expect(pickName({ name_i18n: names })).toBe(shown);
  });
});

describe("amounts", () => {
  it.each([
    { item: line("a", 50_000, 3), amount: 150_000 },
    { item: line("a", 50_000, 2, 20_000), amount: 80_000 },
    { item: line("a", 10_000, 1, 25_000), amount: 0 },
  ])("line $item.quantity × $item.service.price_uzs − $item.discount_uzs = $amount", ({ item, amount }) => {
    expect(lineAmount(item)).toBe(amount);
  });

  it("the total adds the line amounts, a discount never making a line negative", () => {
    expect(cartTotal([line("a", 50_000, 3), line("b", 10_000, 1, 25_000), line("c", 7_500, 2)])).toBe(165_000);
    expect(cartTotal([])).toBe(0);
  });
});

describe("cart changes", () => {
  it("adding a service already in the cart raises its quantity; a new one goes last with quantity 1 and no discount", () => {
    let cart = addToCart([], service("a", 50_000));
    cart = addToCart(cart, service("b", 20_000));
    cart = addToCart(cart, service("a", 50_000));
    expect(cart.map((item) => [item.service.id, item.quantity, item.discount_uzs])).toEqual([
      ["a", 2, 0],
      ["b", 1, 0],
    ]);
  });

  it("three units of 50 000 make 150 000, and taking one from the last line three times empties it", () => {
    let cart = [line("a", 50_000)];
    cart = changeLastQuantity(cart, 1);
    cart = changeLastQuantity(cart, 1);
    expect(cartTotal(cart)).toBe(150_000);
    for (let i = 0; i < 3; i++) cart = changeLastQuantity(cart, -1);
    expect(cart).toEqual([]);
    expect(changeLastQuantity([], 1)).toEqual([]);
  });

  it("changes only the named line, removes it at 0 and by the remove button", () => {
    const cart = [line("a", 1_000, 1), line("b", 2_000, 2)];
    expect(changeQuantity(cart, "a", -1).map((item) => item.service.id)).toEqual(["b"]);
    expect(changeQuantity(cart, "b", 1).map((item) => item.quantity)).toEqual([1, 3]);
    expect(changeLastQuantity(cart, -1).map((item) => item.quantity)).toEqual([1, 1]);
    expect(removeLine(cart, "b").map((item) => item.service.id)).toEqual(["a"]);
  });
});
