/**
 * A short text for a console warning: the error's message only, never its stack or the values
 * it carried (tokens must not reach a log).
 */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return "unknown error";
}

/** The text a failure toast shows: the error's message, or the page's fallback when it has none. */
export function messageOr(error: unknown, fallback: string): string {
  return error instanceof Error && error.message !== "" ? error.message : fallback;
}
