import type { FeedEntry } from "./feed-types";

/** The detail page of a row; the row itself travels in the navigation's state. */
export function entryPath(entry: Pick<FeedEntry, "ref_id">): string {
  return `/journal/entry/${encodeURIComponent(entry.ref_id)}`;
}

/** The row handed over by the journal, when the page was opened from one. */
export function handedEntry(state: unknown, refId: string): FeedEntry | null {
  if (typeof state !== "object" || state === null || !("entry" in state)) return null;
  const entry: unknown = state.entry;
  if (typeof entry !== "object" || entry === null) return null;
  const candidate = entry as Partial<FeedEntry>;
  return candidate.ref_id === refId && typeof candidate.source === "string" ? (entry as FeedEntry) : null;
}
