import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { kanbanOf, queueEntry } from "../queue/queue-test-data";
import { fakeRealtime, type FakeRealtime } from "../../lib/realtime-test-client";
import { RealtimeContext } from "../../providers/realtime-context";
import { KioskPage } from "./kiosk-page";

const api = vi.hoisted(() => ({ queues: { kanban: vi.fn() } }));
vi.mock("../../lib/api", () => ({ api }));

let realtime: FakeRealtime;

function renderKiosk() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <QueryClientProvider client={client}>
      <RealtimeContext.Provider value={realtime}>
        <KioskPage />
      </RealtimeContext.Provider>
    </QueryClientProvider>,
  );
}

const section = (name: string) => screen.getByRole("region", { name });

beforeEach(() => {
  vi.clearAllMocks();
  realtime = fakeRealtime();
});

describe("KioskPage", () => {
  it("shows the first 6 called and the first 10 waiting tickets in the server's order", async () => {
    // The second called ticket has only a number and its own colour; the third waiting one no code and no doctor.
    const called = Array.from({ length: 8 }, (_, i) =>
      queueEntry({
        status: "called",
        ticket_code: i === 1 ? null : `C-${i + 1}`,
        ticket_no: `${70 + i}`,
        ticket_color: i === 1 ? "#16a34a" : null,
        doctor: i === 1 ? { id: "d2", full_name: "Karimova Laylo" } : undefined,
        patient: { id: `pc${i}`, full_name: `Chaqirilgan ${i + 1}` },
      }),
    );
    const waiting = Array.from({ length: 12 }, (_, i) =>
      queueEntry({ status: "waiting", ticket_code: i === 2 ? null : `W-${i + 1}`, ...(i === 2 ? { doctor: null } : {}) }),
    );
    api.queues.kanban.mockResolvedValue(kanbanOf([...called, ...waiting]));
    renderKiosk();

    expect(screen.getByText("Tulpor Queue")).toBeTruthy();
    expect(screen.getByRole("heading", { level: 1, name: "Navbat tayyor" })).toBeTruthy();
    expect(screen.getByTestId("kiosk-clock").textContent).toMatch(/^\d{2}:\d{2}[a-z]+, \d{1,2}-[a-z]+$/);
    await waitFor(() => expect(screen.getAllByTestId("kiosk-called")).toHaveLength(6));
    expect(api.queues.kanban).toHaveBeenCalledWith();
    expect(within(section("Chaqirilgan")).getByText("Iltimos, xonangizga o‘ting")).toBeTruthy();

    const calledTexts = screen.getAllByTestId("kiosk-called").map((node) => node.firstChild?.textContent);
    expect(calledTexts).toEqual(["C-1", "—", "C-3", "C-4", "C-5", "C-6"]);
    const second = screen.getAllByTestId("kiosk-called")[1] as HTMLElement;
    expect(second.textContent).toContain("Chaqirilgan 2");
    expect(second.textContent).toContain("Karimova Laylo");
    expect(second.style.borderLeft).toBe("6px solid rgb(22, 163, 74)");
    expect((screen.getAllByTestId("kiosk-called")[0] as HTMLElement).style.borderLeft).toBe("6px solid rgb(96, 165, 250)");

    const rows = screen.getAllByTestId("kiosk-waiting");
    expect(rows.map((row) => row.firstChild?.textContent)).toEqual(["W-1", "W-2", "—", "W-4", "W-5", "W-6", "W-7", "W-8", "W-9", "W-10"]);
    expect(rows[2]?.textContent).toContain("Biriktirilmagan");
    expect(rows[0]?.textContent).toContain("Olimov Bekzod");
    expect((rows[0]?.firstChild as HTMLElement).style.color).toBe("rgb(147, 197, 253)");
  }, 60_000);

  it("shows a dash for empty lists and reads again on a change notification", async () => {
    api.queues.kanban.mockResolvedValue(kanbanOf([queueEntry({ status: "served" })]));
    const view = renderKiosk();
    await waitFor(() => expect(api.queues.kanban).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(within(section("Kutmoqda")).getByText("—")).toBeTruthy());
    expect(within(section("Chaqirilgan")).getByText("—")).toBeTruthy();

    api.queues.kanban.mockResolvedValue(kanbanOf([queueEntry({ status: "called", ticket_code: "N-1" })]));
    const [channel] = realtime.open("kiosk-queue");
    expect(channel?.filters).toEqual([{ event: "*", schema: "public", table: "queues" }]);
    act(() => channel?.change("queues"));
    expect(await within(section("Chaqirilgan")).findByText("N-1")).toBeTruthy();
    view.unmount();
    await act(() => Promise.resolve());
    expect(realtime.open("kiosk-queue")).toEqual([]);
  }, 60_000);
});
