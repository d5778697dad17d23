import { readFileSync, writeFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { recordsDocumentText } from "./json-schema";

// records.schema.json is what the server compiles in. It is generated from the zod schemas:
//   TULPOR_WRITE_RECORDS_SCHEMA=1 npx vitest run packages/schemas/src/records/records-json.test.ts
const file = new URL("./records.schema.json", import.meta.url);

describe("records.schema.json", () => {
  it("is the export of the current zod schemas", () => {
    const text = recordsDocumentText();
    if (process.env.TULPOR_WRITE_RECORDS_SCHEMA === "1") writeFileSync(file, text);
    expect(readFileSync(file, "utf8")).toBe(text);
  });
});
