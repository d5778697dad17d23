import { describe, expect, it } from "vitest";
import { cartKeyDelta, isTypingTarget } from "./cart-keys";

describe("cart keys", () => {
  it.each([
    { key: "+", delta: 1 },
    { key: "=", delta: 1 },
    { key: "-", delta: -1 },
    { key: "_", delta: -1 },
    { key: "Enter", delta: 0 },
    { key: "1", delta: 0 },
  ])("$key → $delta", ({ key, delta }) => {
    expect(cartKeyDelta(key)).toBe(delta);
  });

  it.each([
    { name: "a text field", make: () => document.createElement("input"), typing: true },
    { name: "a number field", make: () => Object.assign(document.createElement("input"), { type: "number" }), typing: true },
    { name: "a text area", make: () => document.createElement("textarea"), typing: true },
    { name: "a selection list", make: () => document.createElement("select"), typing: true },
    { name: "a check box", make: () => Object.assign(document.createElement("input"), { type: "checkbox" }), typing: false },
    { name: "a button", make: () => document.createElement("button"), typing: false },
    { name: "the page body", make: () => document.body, typing: false },
  ])("keys in $name are typing: $typing", ({ make, typing }) => {
    expect(isTypingTarget(make())).toBe(typing);
  });
});
