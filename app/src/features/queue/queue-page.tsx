import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { QueueEntry } from "@tulpor/api-client";
import { Button, FIELD_CLASS } from "@tulpor/ui-web";
import { MonitorPlay, Plus } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { api } from "../../lib/api";
import { entriesIn } from "./queue-board-entries";
import { useRealtimeRefresh } from "../../lib/use-realtime-refresh";
import { useErrorToast } from "../reception/use-error-toast";
import { AddQueueDialog } from "./add-queue-dialog";
import { activeCount, BOARD_STATUSES, doctorFilterOf, isEmptyDay, matchesDoctor, type BoardStatus, type DoctorFilter } from "./queue-board";
import { QueueCard } from "./queue-card";
import { QueueColumn, QueueColumnPlaceholders } from "./queue-column";
import { QUEUE_KEYS } from "./queue-keys";
import { ticketFromEntry, type QueueTicket } from "./ticket";
import { ReceiptModal } from "./receipt-modal";
import { useBoardDate } from "./use-board-date";
import { useQueueActions } from "./use-queue-actions";

/** How often the board is read again without a change notification. */
export const BOARD_POLL_MS = 20_000;

/** Opens the waiting-room display in a window of its own (it shares this browser's sign-in). */
function openKiosk(): void {
  window.open("/kiosk", "_blank", "noopener,noreferrer,width=1280,height=800");
}

/** The day's queue as a board with one column per state, for the front desk. */
export function QueuePage() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [date, setDate] = useBoardDate();
  const [filter, setFilter] = useState<DoctorFilter>("all");
  const [addOpen, setAddOpen] = useState(false);
  const [ticket, setTicket] = useState<QueueTicket | null>(null);
  const actions = useQueueActions();

  const board = useQuery({ queryKey: QUEUE_KEYS.kanban(date), queryFn: () => api.queues.kanban(date), refetchInterval: BOARD_POLL_MS });
  const doctors = useQuery({ queryKey: QUEUE_KEYS.doctors, queryFn: () => api.doctors.list() });
  useErrorToast(doctors.error);
  useRealtimeRefresh("queues-all", ["queues"], () => void queryClient.invalidateQueries({ queryKey: QUEUE_KEYS.all }));

  const waiting = activeCount(board.data);
  const doctorList = doctors.data ?? [];
  const cardsOf = (status: BoardStatus): QueueEntry[] => entriesIn(board.data, status).filter((entry) => matchesDoctor(entry, filter));

  return (
    <section className="flex flex-col gap-4 p-4 lg:p-6" data-testid="queue-page">
      <header className="flex flex-col gap-3 lg:flex-row lg:items-end lg:justify-between">
        <div>
          <h1 className="text-2xl font-semibold">{t("queue.page.title", "Navbat")}</h1>
          <p className="text-sm text-muted-foreground" data-testid="queue-summary">
            {waiting > 0 ? t("queue.page.waitingCount", "{{n}} kutmoqda", { n: waiting }) : t("queue.page.empty", "Navbat bo'sh")}
          </p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <input
            type="date"
            className={`${FIELD_CLASS} sm:w-44`}
            aria-label={t("queue.page.date", "Sana")}
            value={date}
            onChange={(event) => setDate(event.target.value)}
          />
          <select
            className={`${FIELD_CLASS} sm:w-64`}
            aria-label={t("queue.page.doctorFilter", "Shifokor")}
            value={filter}
            onChange={(event) => setFilter(event.target.value as DoctorFilter)}
          >
            <option value="all">{t("queue.page.allDoctors", "Shifokorni tanlang")}</option>
            <option value="unassigned">—</option>
            {doctorList.map((doctor) => (
              <option key={doctor.id} value={doctorFilterOf(doctor.id)}>
                {doctor.full_name}
              </option>
            ))}
          </select>
          <Button onClick={() => setAddOpen(true)}>
            <Plus className="h-4 w-4" aria-hidden />
            {t("queue.page.add", "Navbat qo'shish")}
          </Button>
          <Button variant="outline" onClick={openKiosk}>
            <MonitorPlay className="h-4 w-4" aria-hidden />
            {t("queue.page.display", "Ekran ko'rinishi")}
          </Button>
        </div>
      </header>

      {board.error && (
        <p className="rounded-md border border-red-300 bg-red-50 px-3 py-2 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200" role="alert">
          {t("queue.page.readFailed", "Navbatni yuklab bo‘lmadi: {{message}}", { message: board.error.message })}
        </p>
      )}

      {board.isPending ? (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-4" data-testid="queue-board-loading">
          <QueueColumnPlaceholders statuses={BOARD_STATUSES} />
        </div>
      ) : board.data === undefined ? null : isEmptyDay(board.data) ? (
        <EmptyState title={t("queue.page.empty", "Navbat bo'sh")} hint={t("queue.page.add", "Navbat qo'shish")} />
      ) : (
        <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-4" data-testid="queue-board">
          {BOARD_STATUSES.map((status) => {
            const cards = cardsOf(status);
            return (
              <QueueColumn key={status} status={status} count={cards.length}>
                {cards.map((entry) => (
                  <QueueCard
                    key={entry.id}
                    entry={entry}
                    busy={actions.busy.has(entry.id)}
                    onAction={(action) => actions.run(action, entry.id)}
                    onTicket={() => setTicket(ticketFromEntry(entry, new Date()))}
                  />
                ))}
              </QueueColumn>
            );
          })}
        </div>
      )}

      <AddQueueDialog open={addOpen} onClose={() => setAddOpen(false)} onTicket={setTicket} doctors={doctorList} />
      <ReceiptModal ticket={ticket} onClose={() => setTicket(null)} />
    </section>
  );
}
