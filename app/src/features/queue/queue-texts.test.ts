import { describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";

// The call-site texts of the queue and the waiting room are checked with the other areas'
// in lib/call-site-texts.test.ts.
describe("queue states", () => {
  it.each([
    ["waiting", "Kutmoqda"],
    ["called", "Chaqirildi"],
    ["serving", "Qabulda"],
    ["served", "Yakunlangan"],
    ["left", "Ketdi"],
  ])("state %s is %s", (status, label) => {
    expect(i18n.t(`queue.status.${status}`)).toBe(label);
  });
});
