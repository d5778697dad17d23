import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { RECORD_SCHEMAS, type RecordSchemaName } from "./registry";
import { validateRecord } from "./validate";

interface ValidationCase {
  name: string;
  schema: RecordSchemaName;
  body: unknown;
  valid: boolean;
  fields?: string[];
  output?: unknown;
}

// The same table runs through the server's validator (libs/validation).
const table = JSON.parse(readFileSync(new URL("../validation-cases.json", import.meta.url), "utf8")) as {
  cases: ValidationCase[];
};

describe("shared validation cases", () => {
  it.each(table.cases.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    const result = validateRecord(RECORD_SCHEMAS[c.schema], c.body);
    expect(result.success).toBe(c.valid);
    if (result.success) {
      expect(result.data).toEqual(c.output);
    } else {
      expect(Object.keys(result.fieldErrors).sort()).toEqual([...(c.fields ?? [])].sort());
      for (const messages of Object.values(result.fieldErrors)) expect(messages.length).toBeGreaterThan(0);
    }
  });
});

describe("messages", () => {
  it("names the rule that failed, with the text given for shaped texts", () => {
    const result = validateRecord(RECORD_SCHEMAS.CreatePatientSchema, { full_name: "A", email: "", gender: 1 });
    expect(result).toEqual({
      success: false,
      formErrors: [],
      fieldErrors: {
        full_name: ["Kamida 2 ta belgi bo'lishi kerak"],
        email: ["Noto'g'ri e-pochta manzili"],
        gender: ["Ruxsat etilmagan qiymat"],
      },
    });
    const missing = validateRecord(RECORD_SCHEMAS.CreateTransactionSchema, { amount_uzs: 1.5 });
    expect(missing).toMatchObject({
      fieldErrors: { amount_uzs: ["Butun son bo'lishi kerak"], payment_method: ["Majburiy maydon"] },
    });
  });
});
