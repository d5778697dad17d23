import { describe, expect, it } from "vitest";
import { canChangePin, pinsDiffer } from "./pin-form";

describe("journal PIN form", () => {
  it.each([
    [{ current: "0000", next: "1234", confirm: "1234" }, true, false],
    [{ current: "0000", next: "1234", confirm: "1235" }, false, true],
    [{ current: "0000", next: "1234", confirm: "" }, false, false],
    [{ current: "000", next: "1234", confirm: "1234" }, false, false],
    [{ current: "0000", next: "123", confirm: "123" }, false, false],
    [{ current: "0000", next: "12345678", confirm: "12345678" }, true, false],
  ])("%j: can change %s, mismatch shown %s", (form, can, differ) => {
    expect(canChangePin(form)).toBe(can);
    expect(pinsDiffer(form)).toBe(differ);
  });
});
