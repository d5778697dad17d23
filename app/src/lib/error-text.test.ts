import { errorFromAnswer } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { messageOr, userMessage } from "./error-text";

/** A refusal as the service client turns the server's answer into an error. */
function refused(message: string, fieldErrors: Record<string, string[]>) {
  return errorFromAnswer(422, "Unprocessable Entity", { error: { code: "VALIDATION_ERROR", message, details: { fieldErrors } } });
}

describe("the text of a failure", () => {
  it.each<{ name: string; fields: Record<string, string[]>; text: string }>([
    {
      name: "the desk's paid amount",
      fields: { paid_amount_uzs: ["To‘langan va qarz jami 120 000 so‘mga teng bo‘lishi kerak"] },
      text: "Ma'lumot noto'g'ri (To‘langan: To‘langan va qarz jami 120 000 so‘mga teng bo‘lishi kerak)",
    },
    { name: "the shift's opening cash", fields: { opening_cash_uzs: ["Manfiy bo‘lmasin"] }, text: "Ma'lumot noto'g'ri (Boshlang‘ich naqd pul: Manfiy bo‘lmasin)" },
    {
      name: "nested lines and legs",
      fields: { "items.1.quantity": ["1 dan 1000 gacha"], "payments.0.method": ["Noma'lum"], "patient.last_name": ["Kerak"] },
      text: "Ma'lumot noto'g'ri (2-xizmat: Miqdor: 1 dan 1000 gacha; 1-to‘lov: To‘lov usuli: Noma'lum; Familiya: Kerak)",
    },
    { name: "a field the table does not know", fields: { frobnicate_uzs: ["Yomon"] }, text: "Ma'lumot noto'g'ri (Maydon: Yomon)" },
    { name: "the discount's reason", fields: { discount_reason: ["Kamida 3 ta belgi"] }, text: "Ma'lumot noto'g'ri (Chegirma sababi: Kamida 3 ta belgi)" },
  ])("names $name by its label, never by its wire name", ({ fields, text }) => {
    const shown = userMessage(refused("Ma'lumot noto'g'ri", fields));
    expect(shown).toBe(text);
    for (const wire of Object.keys(fields)) expect(shown).not.toContain(wire);
  });

  it("keeps a message without field errors, and falls back when there is none", () => {
    expect(userMessage(refused("Smena yopiq. Avval smenani oching.", {}))).toBe("Smena yopiq. Avval smenani oching.");
    expect(messageOr(new Error(""), "Xatolik yuz berdi")).toBe("Xatolik yuz berdi");
    expect(messageOr("not an error", "Xatolik yuz berdi")).toBe("Xatolik yuz berdi");
  });
});
