import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { runQueueAction, type QueueAction } from "./queue-actions";
import { QUEUE_KEYS } from "./queue-keys";

/**
 * The board's actions: each sends its operation, shows its toast (a failure shows the server's
 * message) and reads the board again either way. `busy` holds the entries with an action running.
 */
export function useQueueActions(): { run: (action: QueueAction, id: string) => void; busy: ReadonlySet<string> } {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [busy, setBusy] = useState<ReadonlySet<string>>(() => new Set());
  const mark = (id: string, on: boolean) =>
    setBusy((current) => {
      const next = new Set(current);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });

  const mutation = useMutation({
    mutationFn: ({ action, id }: { action: QueueAction; id: string }) => runQueueAction(api.queues, action, id),
    onMutate: ({ id }) => mark(id, true),
    onSuccess: (_result, { action }) => {
      if (action === "skip") toast.info(t("queue.card.skip", "O'tkazib yuborish"));
      if (action === "accept") toast.success(t("queue.card.call", "Bemorni chaqirish"));
      if (action === "complete") toast.success(t("queue.card.complete", "Qabulni yakunlash"));
    },
    onError: (error) => toastError(error),
    onSettled: (_result, _error, { id }) => {
      mark(id, false);
      void queryClient.invalidateQueries({ queryKey: QUEUE_KEYS.all });
    },
  });

  return { run: (action, id) => mutation.mutate({ action, id }), busy };
}
