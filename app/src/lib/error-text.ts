/**
 * A short text for a console warning: the error's message only, never its stack or the values
 * it carried (tokens must not reach a log).
 */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (typeof error === "string") return error;
  return "unknown error";
}
