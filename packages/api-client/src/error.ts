/** Raised for every answer whose status is outside 200–299. */
export class TulporApiError extends Error {
  readonly status: number;
  readonly code: string;
  readonly details: unknown;

  constructor(message: string, status: number, code: string, details?: unknown) {
    super(message);
    this.name = "TulporApiError";
    this.status = status;
    this.code = code;
    this.details = details;
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** "field: a, b" per field of `details.fieldErrors`, in the map's order. */
function fieldErrorEntries(details: unknown): string[] {
  if (!isRecord(details) || !("fieldErrors" in details)) return [];
  const fieldErrors = details.fieldErrors;
  if (!isRecord(fieldErrors)) return [];
  return Object.entries(fieldErrors).map(([field, messages]) => {
    const list = Array.isArray(messages) ? messages.map(String) : [String(messages)];
    return `${field}: ${list.join(", ")}`;
  });
}

/**
 * Turns a failing answer into the error pages show. `body` is the parsed JSON of the answer, or
 * undefined when it was not JSON.
 */
export function errorFromAnswer(status: number, statusText: string, body: unknown): TulporApiError {
  const error = isRecord(body) && isRecord(body.error) ? body.error : undefined;
  const serverMessage = typeof error?.message === "string" ? error.message : "";
  const serverCode = typeof error?.code === "string" ? error.code : "";
  const details = error?.details;

  let message = serverMessage || statusText;
  const entries = fieldErrorEntries(details);
  if (entries.length > 0) message = `${message} (${entries.join("; ")})`;

  return new TulporApiError(message, status, serverCode || "HTTP_ERROR", details);
}
