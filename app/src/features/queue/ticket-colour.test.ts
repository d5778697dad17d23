import { describe, expect, it } from "vitest";
import { ticketColour } from "./ticket-colour";

describe("ticketColour", () => {
  it.each([
    ["#e53935", "#e53935"],
    [" #abc ", "#abc"],
    ["rgb(10, 20, 30)", "rgb(10, 20, 30)"],
    ["hsl(200 50% 40% / 0.5)", "hsl(200 50% 40% / 0.5)"],
    ["teal", "teal"],
    [null, "#1976d2"],
    ["", "#1976d2"],
    ["#12345", "#1976d2"],
    ["red; background: url(x)", "#1976d2"],
    ["url(javascript:alert(1))", "#1976d2"],
    ["expression(alert(1))", "#1976d2"],
  ])("%j → %s", (value, colour) => {
    expect(ticketColour(value, "#1976d2")).toBe(colour);
  });
});
