import { z } from "zod";
import { TulporApiError } from "./error";

// The interface's content security policy forbids eval; zod's interpreted parsers are enough.
z.config({ jitless: true });

/** Whole so'm as the server sends it. */
export const uzs = z.number().int();

/**
 * Checks an answer against its schema: a server answer of another shape becomes an error
 * (code "BAD_ANSWER") at the call, not a wrong figure on a page.
 */
export function checkedAnswer<S extends z.ZodType>(schema: S, path: string) {
  return (value: unknown): z.infer<S> => {
    const parsed = schema.safeParse(value);
    if (parsed.success) return parsed.data;
    const where = parsed.error.issues
      .slice(0, 3)
      .map((issue) => `${issue.path.join(".") || "(root)"}: ${issue.message}`)
      .join("; ");
    throw new TulporApiError(`Server javobi kutilgan shaklda emas (${path}: ${where})`, 200, "BAD_ANSWER", parsed.error.issues);
  };
}

/** The same check for a call still in flight: `checked(schema, request)`. */
export async function checked<S extends z.ZodType>(schema: S, answer: Promise<unknown>): Promise<z.output<S>> {
  return checkedAnswer(schema, "answer")(await answer);
}
