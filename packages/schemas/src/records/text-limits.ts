import { z } from "zod";
import "../zod-config";
import { CONTROL_CHARACTER_MESSAGE, MULTI_LINE_PATTERN, SINGLE_LINE_PATTERN } from "./patterns";
import limits from "./text-limits.json";

/**
 * The longest text of each kind of field, in characters, shared with the server, which compiles
 * the same text-limits.json in: the interface refuses what the server would. `tags` and
 * `list_items` count the entries of a list, `search` the characters of a search query.
 */
export const TEXT_LIMITS = limits;
export type TextKind = keyof typeof TEXT_LIMITS;

/** One line of text of a kind: bounded, no control characters. */
export const lineText = (kind: TextKind) =>
  z.string().max(TEXT_LIMITS[kind]).regex(SINGLE_LINE_PATTERN, { error: CONTROL_CHARACTER_MESSAGE });

/** Text of several lines (notes, reasons): bounded; line breaks and tabs allowed. */
export const noteText = (kind: TextKind = "note") =>
  z.string().max(TEXT_LIMITS[kind]).regex(MULTI_LINE_PATTERN, { error: CONTROL_CHARACTER_MESSAGE });
