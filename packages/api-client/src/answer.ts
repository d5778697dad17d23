import type { z } from "zod";
import { TulporApiError } from "./error";

/**
 * Checks a server answer against its schema. An answer of another shape is a fault of the server
 * or of a mismatched build, reported as a TulporApiError with code "BAD_ANSWER" (status 0) so
 * that pages show it like any other failure.
 */
export async function checked<S extends z.ZodType>(schema: S, answer: Promise<unknown>): Promise<z.output<S>> {
  const value = await answer;
  const result = schema.safeParse(value);
  if (result.success) return result.data;
  const where = result.error.issues[0]?.path.join(".") ?? "";
  throw new TulporApiError(`Server javobi kutilgan shaklda emas${where ? `: ${where}` : ""}`, 0, "BAD_ANSWER", {
    issues: result.error.issues.slice(0, 5).map((i) => ({ path: i.path.join("."), message: i.message })),
  });
}
