import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";

export type QueueMove = { kind: "next"; doctorId: string } | { kind: "accept"; id: string } | { kind: "complete"; id: string };

async function send(move: QueueMove): Promise<void> {
  if (move.kind === "next") await api.queues.callNext(move.doctorId);
  else if (move.kind === "accept") await api.queues.accept(move.id);
  else await api.queues.complete(move.id);
}

/**
 * The doctor's queue moves. Each reads the dashboard again, whatever the outcome; a failure shows
 * the server's own message (nobody waiting, a patient already taken by another desk, no right),
 * "Navbatda bemor yo‘q" only when the failure carries none.
 */
export function useQueueMoves() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const mutation = useMutation({
    mutationFn: send,
    onSuccess: (_result, move) => {
      if (move.kind === "complete") toast.success(t("doctor.queue.completed", "Qabul yakunlandi"));
    },
    onError: (error, move) => toastError(error, move.kind === "next" ? t("doctor.queue.nobodyWaiting", "Navbatda bemor yo‘q") : undefined),
    onSettled: () => void queryClient.invalidateQueries({ queryKey: ["doctor", "dashboard"] }),
  });
  return { move: (move: QueueMove) => mutation.mutate(move), busy: mutation.isPending };
}
