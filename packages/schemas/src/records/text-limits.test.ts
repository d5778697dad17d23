import { describe, expect, it } from "vitest";
import { clinicToday, dayRangeMessage } from "./day";
import { CONTROL_CHARACTER_MESSAGE } from "./patterns";
import { CreatePatientSchema, UpdatePatientSchema } from "./patient";
import { TEXT_LIMITS } from "./text-limits";
import { validateRecord } from "./validate";

const today = clinicToday();

describe("the patient form's bounds", () => {
  it.each([
    ["a name part at its limit", { last_name: "a".repeat(TEXT_LIMITS.name_part) }, null],
    ["a name part one over", { last_name: "a".repeat(TEXT_LIMITS.name_part + 1) }, ["last_name", `Ko'pi bilan ${TEXT_LIMITS.name_part} ta belgi bo'lishi mumkin`]],
    ["a NUL in a name", { last_name: "Ali", first_name: "A\u0000b" }, ["first_name", CONTROL_CHARACTER_MESSAGE]],
    ["a line break in a name", { last_name: "Ali\nVali" }, ["last_name", CONTROL_CHARACTER_MESSAGE]],
    ["a line break in the referral notes", { last_name: "Ali", referral_notes: "bir\nikki\tuch" }, null],
    ["an escape in the referral notes", { last_name: "Ali", referral_notes: "a\u001bb" }, ["referral_notes", CONTROL_CHARACTER_MESSAGE]],
    ["a phone too long", { last_name: "Ali", phone: "9".repeat(TEXT_LIMITS.phone + 1) }, ["phone", `Ko'pi bilan ${TEXT_LIMITS.phone} ta belgi bo'lishi mumkin`]],
    ["tags at their count", { last_name: "Ali", tags: Array(TEXT_LIMITS.tags).fill("vip") }, null],
    ["one tag too many", { last_name: "Ali", tags: Array(TEXT_LIMITS.tags + 1).fill("vip") }, ["tags", `Ko'pi bilan ${TEXT_LIMITS.tags} ta element bo'lishi mumkin`]],
    ["a leap day", { last_name: "Ali", dob: "2024-02-29" }, null],
    ["the first birth date", { last_name: "Ali", dob: "1900-01-01" }, null],
    ["today as a birth date", { last_name: "Ali", dob: today }, null],
    ["29 February of a common year", { last_name: "Ali", dob: "2023-02-29" }, ["dob", "Sana YYYY-MM-DD ko‘rinishidagi haqiqiy kun bo‘lishi kerak"]],
    ["30 February", { last_name: "Ali", dob: "2023-02-30" }, ["dob", "Sana YYYY-MM-DD ko‘rinishidagi haqiqiy kun bo‘lishi kerak"]],
    ["a birth date in the far future", { last_name: "Ali", dob: "2999-01-01" }, ["dob", dayRangeMessage("1900-01-01", today)]],
    ["a birth date before 1900", { last_name: "Ali", dob: "1899-12-31" }, ["dob", dayRangeMessage("1900-01-01", today)]],
  ] as const)("%s", (_name, body, refused) => {
    for (const schema of [CreatePatientSchema, UpdatePatientSchema]) {
      const result = validateRecord(schema, body);
      if (refused === null) {
        expect(result.success).toBe(true);
      } else {
        expect(result.success).toBe(false);
        if (!result.success) expect(result.fieldErrors[refused[0]]).toEqual([refused[1]]);
      }
    }
  });

  it("reads today in Tashkent, not in the machine's zone", () => {
    // 20:30 UTC on 31 December is already 1 January in Tashkent (UTC+5).
    expect(clinicToday(new Date("2026-12-31T20:30:00Z"))).toBe("2027-01-01");
    expect(clinicToday(new Date("2026-12-31T18:59:00Z"))).toBe("2026-12-31");
  });
});
