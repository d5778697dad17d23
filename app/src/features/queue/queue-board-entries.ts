import type { QueueEntry, QueueKanban, QueueStatus } from "@tulpor/api-client";

/** The day's entries in one state, in the server's order (none when the answer lacks the state). */
export function entriesIn(board: QueueKanban | undefined, status: QueueStatus): QueueEntry[] {
  const byStatus: Partial<Record<QueueStatus, QueueEntry[]>> | undefined = board?.by_status;
  return byStatus?.[status] ?? [];
}
