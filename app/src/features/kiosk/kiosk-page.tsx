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

/**
 * A name on one line: a long one ends in an ellipsis, the whole name stays in the tooltip. The
 * ticket codes never break ("N-" above "002" would read as two tickets); their size follows the
 * screen's width so a code fits its card on a smaller display.
 */
function OneLine({ text, className }: { text: string; className: string }) {
  return (
    <span className={`block min-w-0 truncate ${className}`} title={text} data-kiosk-line>
      {text}
    </span>
  );
}

function CalledTicket({ entry }: { entry: QueueEntry }) {
  const colour = ticketColour(entry.ticket_color, KIOSK_CALLED_COLOUR);
  return (
    <li
      className="flex min-w-0 flex-col gap-2 overflow-hidden rounded-2xl bg-slate-900 p-6"
      style={{ borderLeft: `6px solid ${colour}` }}
      data-testid="kiosk-called"
    >
      <span
        className="whitespace-nowrap text-[clamp(2.5rem,4.6vw,4.5rem)] leading-none font-black tracking-wider"
        style={{ color: colour }}
        data-kiosk-code
      >
        {kioskTicketText(entry)}
      </span>
      <OneLine text={entry.patient?.full_name ?? ""} className="text-[clamp(1.25rem,2.2vw,1.875rem)] font-semibold" />
      <OneLine text={entry.doctor?.full_name ?? ""} className="text-[clamp(1rem,1.7vw,1.5rem)] text-slate-400" />
    </li>
  );
}

function WaitingTicket({ entry }: { entry: QueueEntry }) {
  const { t } = useTranslation();
  return (
    <li className="flex min-w-0 items-baseline justify-between gap-4 border-b border-slate-800 py-3" data-testid="kiosk-waiting">
      <span
        className="shrink-0 whitespace-nowrap text-[clamp(1.75rem,2.6vw,2.25rem)] font-bold"
        style={{ color: ticketColour(entry.ticket_color, KIOSK_WAITING_COLOUR) }}
        data-kiosk-code
      >
        {kioskTicketText(entry)}
      </span>
      <OneLine
        text={entry.doctor?.full_name || t("queue.kiosk.unassigned", "Biriktirilmagan")}
        className="text-right text-[clamp(1.125rem,1.7vw,1.5rem)] text-slate-300"
      />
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
        <section className="col-span-2 flex min-w-0 flex-col gap-6" aria-label={t("queue.kiosk.called", "Chaqirilgan")}>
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
        <section className="flex min-w-0 flex-col gap-6 rounded-3xl bg-slate-900/60 p-6" aria-label={t("queue.kiosk.waiting", "Kutmoqda")}>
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
