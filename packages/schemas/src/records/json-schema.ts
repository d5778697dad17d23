import { z } from "zod";
import "../zod-config";
import { RULE_MESSAGES } from "./messages";
import { PATTERNS } from "./patterns";
import { RECORD_SCHEMAS } from "./registry";

/**
 * What the server validates with: every record as JSON Schema (the input side, so defaulted fields
 * are optional and carry their "default"), the rule messages and the shaped texts' messages.
 */
export function buildRecordsDocument() {
  const schemas: Record<string, unknown> = {};
  for (const [name, schema] of Object.entries(RECORD_SCHEMAS)) {
    schemas[name] = z.toJSONSchema(schema, { io: "input", target: "draft-2020-12" });
  }
  return {
    messages: RULE_MESSAGES,
    patterns: PATTERNS.map((p) => ({ name: p.name, source: p.pattern.source, message: p.message })),
    schemas,
  };
}

/** The committed file's text: two-space JSON with a final newline. */
export function recordsDocumentText(): string {
  return `${JSON.stringify(buildRecordsDocument(), null, 2)}\n`;
}
