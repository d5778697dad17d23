import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { QueueEntry } from "@tulpor/api-client";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { ticketColour } from "../queue/ticket-colour";
import { useRealtimeRefresh } from "../../lib/use-realtime-refresh";
import { KIOSK_CALLED_COLOUR, KIOSK_WAITING_COLOUR, kioskCalled, kioskTicketText, kioskWaiting } from "./kiosk-board";
import { KioskClock } from "./kiosk-clock";

/** How often the display reads the queue without a change notification. */
export const KIOSK_POLL_MS = 10_000;

const KIOSK_KEY = ["queues", "kanban", "kiosk"] as const;

function Nothing() {
  return <p className="text-5xl text-slate-500">—</p>;
}

function CalledTicket({ entry }: { entry: QueueEntry }) {
  const colour = ticketColour(entry.ticket_color, KIOSK_CALLED_COLOUR);
  return (
    <li className="flex flex-col gap-2 rounded-2xl bg-slate-900 p-6" style={{ borderLeft: `6px solid ${colour}` }} data-testid="kiosk-called">
      <span className="text-7xl font-black tracking-wider" style={{ color: colour }}>
        {kioskTicketText(entry)}
      </span>
      <span className="text-3xl font-semibold">{entry.patient?.full_name ?? ""}</span>
      <span className="text-2xl text-slate-400">{entry.doctor?.full_name ?? ""}</span>
    </li>
  );
}

function WaitingTicket({ entry }: { entry: QueueEntry }) {
  const { t } = useTranslation();
  return (
    <li className="flex items-baseline justify-between gap-4 border-b border-slate-800 py-3" data-testid="kiosk-waiting">
      <span className="text-4xl font-bold" style={{ color: ticketColour(entry.ticket_color, KIOSK_WAITING_COLOUR) }}>
        {kioskTicketText(entry)}
      </span>
      <span className="truncate text-2xl text-slate-300">{entry.doctor?.full_name || t("queue.kiosk.unassigned", "Biriktirilmagan")}</span>
    </li>
  );
}

/** The waiting room's full-screen display of called and waiting tickets. */
export function KioskPage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const board = useQuery({ queryKey: KIOSK_KEY, queryFn: () => api.queues.kanban(), refetchInterval: KIOSK_POLL_MS });
  useRealtimeRefresh("kiosk-queue", ["queues"], () => void queryClient.invalidateQueries({ queryKey: KIOSK_KEY }));
  const called = kioskCalled(board.data);
  const waiting = kioskWaiting(board.data);

  return (
    <main className="flex min-h-screen flex-col gap-8 bg-slate-950 p-8 text-white" data-testid="kiosk-page">
      <div className="flex items-start justify-between gap-8">
        <div>
          <p className="text-lg uppercase tracking-[0.3em] text-slate-400">Tulpor Queue</p>
          <h1 className="text-6xl font-bold">{t("queue.kiosk.title", "Navbat tayyor")}</h1>
          {board.error && (
            <p className="mt-2 text-xl text-amber-400" role="status">
              {t("queue.kiosk.readFailed", "Navbatni yangilab bo‘lmadi")}
            </p>
          )}
        </div>
        <KioskClock />
      </div>
      <div className="grid flex-1 grid-cols-3 gap-8">
        <section className="col-span-2 flex flex-col gap-6" aria-label={t("queue.kiosk.called", "Chaqirilgan")}>
          <div>
            <h2 className="text-5xl font-bold">{t("queue.kiosk.called", "Chaqirilgan")}</h2>
            <p className="text-2xl text-slate-400">{t("queue.kiosk.goToRoom", "Iltimos, xonangizga o‘ting")}</p>
          </div>
          {called.length === 0 ? (
            <Nothing />
          ) : (
            <ul className="grid grid-cols-2 gap-6">
              {called.map((entry) => (
                <CalledTicket key={entry.id} entry={entry} />
              ))}
            </ul>
          )}
        </section>
        <section className="flex flex-col gap-6 rounded-3xl bg-slate-900/60 p-6" aria-label={t("queue.kiosk.waiting", "Kutmoqda")}>
          <h2 className="text-5xl font-bold">{t("queue.kiosk.waiting", "Kutmoqda")}</h2>
          {waiting.length === 0 ? (
            <Nothing />
          ) : (
            <ul className="flex flex-col">
              {waiting.map((entry) => (
                <WaitingTicket key={entry.id} entry={entry} />
              ))}
            </ul>
          )}
        </section>
      </div>
    </main>
  );
}
