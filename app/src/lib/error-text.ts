import { fieldLabel } from "./field-labels";

/**
 * A short text for a console warning: the error's message only, never its stack or the values
 * it carried (tokens must not reach a log).
 */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return "unknown error";
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

function fieldErrorsOf(error: Error): [string, string[]][] {
  const details = (error as Error & { details?: unknown }).details;
  if (!isRecord(details) || !isRecord(details.fieldErrors)) return [];
  return Object.entries(details.fieldErrors).map(([field, messages]) => [field, Array.isArray(messages) ? messages.map(String) : [String(messages)]]);
}

/**
 * What a person reads about a failure: the error's message, with the fields of a refused request
 * named by their labels ("To‘langan: …"), never by the names the server reads them under.
 */
export function userMessage(error: Error): string {
  const message = error.message.trim();
  const fields = fieldErrorsOf(error);
  if (fields.length === 0) return message;
  // The service client appends "(wire: messages; …)" to the server's message; put labels there.
  const wire = ` (${fields.map(([field, messages]) => `${field}: ${messages.join(", ")}`).join("; ")})`;
  const base = message.endsWith(wire) ? message.slice(0, -wire.length).trim() : message;
  const labelled = fields.map(([field, messages]) => `${fieldLabel(field)}: ${messages.join(", ")}`).join("; ");
  return base === "" ? labelled : `${base} (${labelled})`;
}

/** The text a failure toast shows: the error's message, or the page's fallback when it has none. */
export function messageOr(error: unknown, fallback: string): string {
  if (!(error instanceof Error)) return fallback;
  const message = userMessage(error);
  return message !== "" ? message : fallback;
}
