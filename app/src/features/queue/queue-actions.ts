import type { QueuesGroup } from "@tulpor/api-client";

/** What the board's buttons do to an entry. */
export type QueueAction = "call" | "skip" | "accept" | "complete";

/** The reason a skip from the board records. */
export const SKIP_REASON = "O'tkazib yuborish";

/** Sends one board action to the server. */
export function runQueueAction(queues: Pick<QueuesGroup, QueueAction>, action: QueueAction, id: string): Promise<unknown> {
  switch (action) {
    case "call":
      return queues.call(id);
    case "skip":
      return queues.skip(id, SKIP_REASON);
    case "accept":
      return queues.accept(id);
    case "complete":
      return queues.complete(id);
  }
}
