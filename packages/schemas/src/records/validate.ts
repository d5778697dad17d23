import { z } from "zod";
import "../zod-config";
import { ruleMessage } from "./messages";

export type FieldErrors = Record<string, string[]>;

export type Validation<T> =
  | { success: true; data: T }
  | { success: false; fieldErrors: FieldErrors; formErrors: string[] };

function countOf(value: unknown): number | bigint | undefined {
  return typeof value === "number" || typeof value === "bigint" ? value : undefined;
}

/** The message of one failed rule; texts given on a rule itself (the shaped texts) win over it. */
function messageOf(issue: z.core.$ZodRawIssue): string {
  if (issue.input === undefined && issue.code !== "invalid_key") return ruleMessage("required");
  switch (issue.code) {
    case "invalid_type": {
      const expected = String(issue.expected);
      if (expected === "int" || expected === "integer") return ruleMessage("integer");
      if (expected === "number") return ruleMessage("number");
      if (expected === "string" || expected === "boolean" || expected === "array" || expected === "object")
        return ruleMessage(expected);
      return ruleMessage("object");
    }
    case "too_small":
      if (issue.origin === "string") return ruleMessage("min_length", countOf(issue.minimum));
      if (issue.origin === "array") return ruleMessage("min_items", countOf(issue.minimum));
      return issue.inclusive === false
        ? ruleMessage("exclusive_minimum", countOf(issue.minimum))
        : ruleMessage("minimum", countOf(issue.minimum));
    case "too_big":
      if (issue.origin === "string") return ruleMessage("max_length", countOf(issue.maximum));
      if (issue.origin === "array") return ruleMessage("max_items", countOf(issue.maximum));
      return ruleMessage("maximum", countOf(issue.maximum));
    case "invalid_value":
      return ruleMessage("enum");
    case "invalid_key":
      return ruleMessage("key");
    case "invalid_format":
      return ruleMessage("pattern");
    default:
      return ruleMessage("object");
  }
}

/**
 * Validates any JSON value against a shared record: the typed record with defaults filled in and
 * unknown fields dropped, or every failed rule's message per top-level field.
 */
export function validateRecord<S extends z.ZodType>(schema: S, value: unknown): Validation<z.output<S>> {
  const result = schema.safeParse(value, { error: (issue) => messageOf(issue) });
  if (result.success) return { success: true, data: result.data };
  const flat = z.flattenError(result.error);
  const fieldErrors: FieldErrors = {};
  const entries: [string, string[] | undefined][] = Object.entries(flat.fieldErrors);
  for (const [field, messages] of entries) {
    if (messages && messages.length > 0) fieldErrors[field] = messages;
  }
  return { success: false, fieldErrors, formErrors: flat.formErrors };
}
