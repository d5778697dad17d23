import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { kanbanOf, queueEntry } from "./queue-test-data";
import { fakeRealtime, type FakeRealtime } from "../../lib/realtime-test-client";
import { localDateKey } from "../../lib/uz-date";
import { RealtimeContext } from "../../providers/realtime-context";
import { QueuePage } from "./queue-page";

const api = vi.hoisted(() => ({
  get: vi.fn(),
  queues: { kanban: vi.fn(), call: vi.fn(), accept: vi.fn(), complete: vi.fn(), skip: vi.fn() },
  doctors: { list: vi.fn() },
  services: { list: vi.fn() },
  reception: { checkout: vi.fn() },
}));
vi.mock("../../lib/api", () => ({ api }));

const printing = vi.hoisted(() => ({
  printReceiptHybrid: vi.fn(),
  queueTicketHtml: vi.fn(),
  setReceiptSettingsCache: vi.fn(),
}));
vi.mock("../../lib/print-receipt", () => printing);

const olimov = { id: "d1", full_name: "Olimov Bekzod" };
const karimova = { id: "d2", full_name: "Karimova Laylo" };

const waitingUrgent = queueEntry({ id: "w1", status: "waiting", ticket_code: "A-1", ticket_color: "#e53935", priority: 1, doctor: olimov, patient: { id: "p1", full_name: "Aliyev Sardor" } });
const waitingNobody = queueEntry({ id: "w2", status: "waiting", ticket_code: null, ticket_no: "7", doctor: null, patient: { id: "p2", full_name: "Toshev Anvar" } });
const called = queueEntry({ id: "c1", status: "called", ticket_code: null, ticket_no: null, doctor: karimova, patient: null });
const serving = queueEntry({ id: "s1", status: "serving", ticket_code: "B-2", doctor: karimova, patient: { id: "p4", full_name: "Rahimova Dilnoza" } });
const served = queueEntry({ id: "v1", status: "served", ticket_code: "A-0", doctor: olimov, patient: { id: "p5", full_name: "Yusupov Jamshid" } });
const gone = queueEntry({ id: "l1", status: "left", ticket_code: "A-9", patient: { id: "p6", full_name: "Ketgan Bemor" } });
const fullDay = kanbanOf([waitingUrgent, waitingNobody, called, serving, served, gone]);

let realtime: FakeRealtime;

function renderPage() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <RealtimeContext.Provider value={realtime}>
        <QueuePage />
      </RealtimeContext.Provider>
    </QueryClientProvider>,
  );
}

const column = (status: string) => screen.getByTestId(`queue-column-${status}`);
const counts = () => screen.getAllByTestId("queue-column-count").map((node) => node.textContent);
const card = (status: string, text: string) =>
  within(column(status))
    .getAllByTestId("queue-card")
    .find((node) => node.textContent.includes(text)) ?? null;

beforeEach(() => {
  vi.clearAllMocks();
  realtime = fakeRealtime();
  api.get.mockResolvedValue({ clinic: { name: "Shifo Nur" } });
  api.queues.kanban.mockResolvedValue(fullDay);
  api.doctors.list.mockResolvedValue([
    { ...olimov, role: "doctor", phone: "+998901112233" },
    { ...karimova, role: "doctor" },
  ]);
  api.services.list.mockResolvedValue([]);
  for (const action of ["call", "accept", "complete", "skip"] as const) api.queues[action].mockResolvedValue({});
  printing.printReceiptHybrid.mockResolvedValue({ method: "browser" });
  printing.queueTicketHtml.mockReturnValue("<p>chipta</p>");
});

describe("QueuePage board", () => {
  it("reads today's local date and shows the four columns, the cards and the filter", async () => {
    renderPage();
    expect(screen.getByTestId("queue-board-loading")).toBeTruthy();
    await screen.findByTestId("queue-board");
    expect(api.queues.kanban).toHaveBeenCalledWith(localDateKey(new Date()));
    expect(screen.getByLabelText("Sana")).toHaveProperty("value", localDateKey(new Date()));
    expect(screen.getByRole("heading", { level: 1, name: "Navbat" })).toBeTruthy();
    expect(screen.getByTestId("queue-summary").textContent).toBe("4 kutmoqda");

    const order = screen.getAllByTestId(/^queue-column-[a-z]+$/).filter((node) => node.tagName === "SECTION").map((node) => node.getAttribute("aria-label"));
    expect(order).toEqual(["Kutmoqda", "Chaqirildi", "Qabulda", "Yakunlangan"]);
    expect(counts()).toEqual(["2", "1", "1", "1"]);
    expect(screen.queryByText("Ketgan Bemor")).toBeNull();

    const urgent = card("waiting", "Aliyev Sardor");
    expect(urgent?.textContent).toContain("Shosh.");
    expect(urgent?.textContent).toContain("Olimov Bekzod");
    expect(urgent?.style.borderLeft).toBe("3px solid rgb(229, 57, 53)");
    const ticket = within(urgent as HTMLElement).getByTestId("queue-card-ticket");
    expect([ticket.textContent, ticket.style.color]).toEqual(["A-1", "rgb(229, 57, 53)"]);
    expect(within(card("waiting", "Toshev Anvar") as HTMLElement).getByTestId("queue-card-ticket").textContent).toBe("7");
    expect(card("waiting", "Toshev Anvar")?.textContent).not.toContain("Shosh.");

    const unknown = card("called", "Noma’lum") as HTMLElement;
    expect(within(unknown).getByTestId("queue-card-ticket").textContent).toBe("—");
    expect(unknown.style.borderLeft).toBe("3px solid rgb(25, 118, 210)");
    expect(within(column("served")).getByText("Yakunlangan", { selector: "span" })).toBeTruthy();
    expect(within(column("served")).queryAllByRole("button")).toEqual([]);

    const filter = screen.getByLabelText("Shifokor");
    expect(within(filter).getAllByRole("option").map((option) => option.textContent)).toEqual(["Shifokorni tanlang", "—", "Olimov Bekzod", "Karimova Laylo"]);
    fireEvent.change(filter, { target: { value: "unassigned" } });
    expect(counts()).toEqual(["1", "—", "—", "—"]);
    expect(card("waiting", "Toshev Anvar")).toBeTruthy();
    expect(screen.getByTestId("queue-summary").textContent).toBe("4 kutmoqda");
    fireEvent.change(filter, { target: { value: "doctor:d2" } });
    expect(counts()).toEqual(["—", "1", "1", "—"]);

    fireEvent.change(screen.getByLabelText("Sana"), { target: { value: "2026-11-30" } });
    await waitFor(() => expect(api.queues.kanban).toHaveBeenLastCalledWith("2026-11-30"));
  }, 60_000);

  it.each([
    { name: "a day with only served entries shows the board", day: kanbanOf([served]), board: true, summary: "Navbat bo'sh" },
    { name: "a day without entries shows the empty notice", day: kanbanOf([gone]), board: false, summary: "Navbat bo'sh" },
  ])("$name", async ({ day, board, summary }) => {
    api.queues.kanban.mockResolvedValue(day);
    renderPage();
    await waitFor(() => expect(screen.queryByTestId("queue-board-loading")).toBeNull());
    expect(screen.getByTestId("queue-summary").textContent).toBe(summary);
    if (board) {
      expect(counts()).toEqual(["—", "—", "—", "1"]);
    } else {
      expect(screen.queryByTestId("queue-board")).toBeNull();
      expect(screen.getAllByText("Navbat bo'sh")).toHaveLength(2);
    }
  }, 60_000);

  it("runs each state's action, shows its toast and reads the board again", async () => {
    const info = vi.spyOn(toast, "info");
    const success = vi.spyOn(toast, "success");
    renderPage();
    await screen.findByTestId("queue-board");
    const cases = [
      { status: "waiting", who: "Aliyev Sardor", button: "Bemorni chaqirish", op: api.queues.call, args: ["w1"] },
      { status: "waiting", who: "Aliyev Sardor", button: "O'tkazib yuborish", op: api.queues.skip, args: ["w1", "O'tkazib yuborish"], info: "O'tkazib yuborish" },
      { status: "called", who: "Noma’lum", button: "Keyingini chaqirish", op: api.queues.accept, args: ["c1"], success: "Bemorni chaqirish" },
      { status: "serving", who: "Rahimova Dilnoza", button: "Qabulni yakunlash", op: api.queues.complete, args: ["s1"], success: "Qabulni yakunlash" },
    ];
    for (const step of cases) {
      const reads = api.queues.kanban.mock.calls.length;
      info.mockClear();
      success.mockClear();
      fireEvent.click(within(card(step.status, step.who) as HTMLElement).getByRole("button", { name: step.button }));
      await waitFor(() => expect(step.op).toHaveBeenCalledWith(...step.args));
      await waitFor(() => expect(api.queues.kanban.mock.calls.length).toBeGreaterThan(reads));
      expect(info.mock.calls).toEqual(step.info ? [[step.info]] : []);
      expect(success.mock.calls).toEqual(step.success ? [[step.success]] : []);
    }
  }, 60_000);

  it("shows the server's message when an action fails and reads the board again", async () => {
    const errors = vi.spyOn(toast, "error");
    api.queues.accept.mockRejectedValue(new Error("Bemor allaqachon qabulda"));
    renderPage();
    await screen.findByTestId("queue-board");
    const reads = api.queues.kanban.mock.calls.length;
    fireEvent.click(within(card("called", "Noma’lum") as HTMLElement).getByRole("button", { name: "Keyingini chaqirish" }));
    await waitFor(() => expect(errors).toHaveBeenCalledWith("Bemor allaqachon qabulda"));
    await waitFor(() => expect(api.queues.kanban.mock.calls.length).toBeGreaterThan(reads));
  }, 60_000);

  it("reads the board again on a change of the queues table and leaves the channel when closed", async () => {
    const view = renderPage();
    await screen.findByTestId("queue-board");
    const [channel] = realtime.open("queues-all");
    expect(channel?.filters).toEqual([{ event: "*", schema: "public", table: "queues" }]);
    api.queues.kanban.mockResolvedValue(kanbanOf([queueEntry({ status: "waiting", patient: { id: "p9", full_name: "Yangi Kelgan" } })]));
    act(() => channel?.change("queues"));
    expect(await screen.findByText("Yangi Kelgan")).toBeTruthy();
    expect(screen.getByTestId("queue-summary").textContent).toBe("1 kutmoqda");
    view.unmount();
    await act(() => Promise.resolve());
    expect(realtime.open("queues-all")).toEqual([]);
  }, 60_000);

  it("opens a called card's ticket and prints it as a queue ticket", async () => {
    api.queues.kanban.mockResolvedValue(kanbanOf([queueEntry({ id: "c2", status: "called", ticket_code: "K-4", doctor: karimova, patient: { id: "p", full_name: "Rahimov Bobur" } })]));
    const opened = vi.spyOn(window, "open").mockReturnValue(null);
    renderPage();
    await screen.findByTestId("queue-board");
    fireEvent.click(screen.getByRole("button", { name: "Ekran ko'rinishi" }));
    expect(opened.mock.calls[0]?.[0]).toBe("/kiosk");

    fireEvent.click(within(column("called")).getByRole("button", { name: "Chek" }));
    const modal = await screen.findByRole("dialog", { name: "Chek" });
    await within(modal).findByText("Shifo Nur");
    expect(within(modal).getByTestId("ticket-number").textContent).toBe("K-4");
    expect(within(modal).queryByText("Xizmat:")).toBeNull();
    fireEvent.click(within(modal).getByRole("button", { name: "Chop etish" }));
    await waitFor(() => expect(printing.printReceiptHybrid).toHaveBeenCalledTimes(1));
    const [content, html, kind] = printing.printReceiptHybrid.mock.calls[0] as [{ header: string; lines: { text: string }[] }, string, string];
    expect([content.header, html, kind]).toEqual(["Shifo Nur", "<p>chipta</p>", "queue_ticket"]);
    expect(content.lines.map((line) => line.text).slice(4)).toEqual(["Bemor: Rahimov Bobur", "Shifokor: Karimova Laylo", "Soha: —"]);
    expect(printing.queueTicketHtml).toHaveBeenCalledWith(expect.objectContaining({ clinicName: "Shifo Nur", ticketNo: "K-4", serviceName: null }));
    fireEvent.click(within(modal).getByRole("button", { name: "Yopish" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  }, 60_000);
});
