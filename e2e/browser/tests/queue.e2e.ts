import type { Locator, Page, WebSocket } from "playwright-core";
import { describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { apiSessionOf, type ApiCall } from "../fixtures/api-session";
import { openPage, type PageProblems } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { onPath, toastWith, useBrowser } from "../fixtures/desk-steps";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

const browser = useBrowser();

/** The demo catalogue's doctor the entries go to. */
const DOCTOR = "Karimov Dilshod Rustamovich";

/** The board's day is the browser's local day: the browser runs in the clinic's zone. */
const CLINIC_ZONE = "Asia/Tashkent";

/** Realtime messages a page received, as topic and event. */
interface ChannelEvent {
  topic: string;
  event: string;
}

function readMessage(payload: string | Buffer): ChannelEvent | null {
  try {
    const message: unknown = JSON.parse(typeof payload === "string" ? payload : payload.toString("utf8"));
    if (Array.isArray(message)) return { topic: String(message[2]), event: String(message[3]) };
    if (message && typeof message === "object") {
      const { topic, event } = message as { topic?: unknown; event?: unknown };
      return { topic: String(topic), event: String(event) };
    }
  } catch {
    // A binary broadcast frame: not a table change.
  }
  return null;
}

/** Records every realtime message the page receives over its sockets. */
function recordRealtime(page: Page): ChannelEvent[] {
  const received: ChannelEvent[] = [];
  page.on("websocket", (socket: WebSocket) => {
    if (!new URL(socket.url()).pathname.startsWith("/realtime/v1/websocket")) return;
    socket.on("framereceived", ({ payload }) => {
      const message = readMessage(payload);
      if (message) received.push(message);
    });
  });
  return received;
}

const joined = (events: ChannelEvent[], channel: string) => events.some((e) => e.topic === `realtime:${channel}` && e.event === "phx_reply");
const changes = (events: ChannelEvent[], channel: string) => events.filter((e) => e.topic === `realtime:${channel}` && e.event === "postgres_changes").length;

/** A name no other test of this file has used. */
function uniqueName(prefix: string): string {
  return `${prefix}${Date.now().toString(36)}${Math.floor(Math.random() * 1e4).toString(36)}`;
}

/** A walk-in put in the doctor's queue by a checkout without lines (no money, no shift needed). */
async function enqueueWalkIn(api: ApiCall, lastName: string): Promise<string> {
  const doctors = await api<{ id: string; full_name: string }[]>("/api/v1/doctors");
  const doctor = doctors.find((d) => d.full_name === DOCTOR) ?? doctors[0];
  if (!doctor) throw new Error("the demo clinic has no doctor");
  const result = await api<{ queue_id: string | null; ticket_no: string | null }>("/api/v1/reception/checkout", {
    method: "POST",
    body: {
      patient: { first_name: "Navbat", last_name: lastName },
      doctor_id: doctor.id,
      items: [],
      payment_method: "cash",
      paid_amount_uzs: 0,
      debt_uzs: 0,
      add_to_queue: true,
    },
  });
  expect(result.ticket_no).toBeTruthy();
  if (!result.queue_id) throw new Error("the checkout put nobody in the queue");
  return result.queue_id;
}

const cardIn = (page: Page, status: string, name: string): Locator =>
  page.getByTestId(`queue-column-${status}`).getByTestId("queue-card").filter({ hasText: name });

function expectNoProblems(problems: PageProblems): void {
  expect(problems.pageErrors).toEqual([]);
}

describe("the queue board and the waiting-room display", () => {
  it("show a new entry without reloading and follow it through call, accept and complete", async () => {
    const { page: board, problems } = await openPage(browser(), serverUrl(), { timezoneId: CLINIC_ZONE });
    const boardEvents = recordRealtime(board);
    const receptionist = accountOf(demoAccounts(), "receptionist");
    await signInWithPassword(board, receptionist.email, receptionist.password);
    await board.waitForURL(onPath("/reception"));
    await board.goto("/queue");
    await board.getByRole("heading", { level: 1, name: "Navbat" }).waitFor();

    // The display opens in another window of the same signed-in browser.
    const kiosk = await board.context().newPage();
    const kioskEvents = recordRealtime(kiosk);
    const kioskErrors: string[] = [];
    kiosk.on("pageerror", (error) => kioskErrors.push(error.message));
    await kiosk.goto("/kiosk");
    await kiosk.getByRole("heading", { level: 1, name: "Navbat tayyor" }).waitFor();
    await expect.poll(() => joined(boardEvents, "queues-all") && joined(kioskEvents, "kiosk-queue"), { timeout: 60_000 }).toBe(true);

    const lastName = uniqueName("Navbatov");
    const patient = `${lastName} Navbat`;
    const api = await apiSessionOf("receptionist");
    const boardChanges = changes(boardEvents, "queues-all");
    const kioskChanges = changes(kioskEvents, "kiosk-queue");
    await enqueueWalkIn(api, lastName);

    // The change arrives over both pages' realtime channels and each reads again on its own.
    await expect.poll(() => changes(boardEvents, "queues-all"), { timeout: 60_000 }).toBeGreaterThan(boardChanges);
    await expect.poll(() => changes(kioskEvents, "kiosk-queue"), { timeout: 60_000 }).toBeGreaterThan(kioskChanges);
    const waiting = cardIn(board, "waiting", patient);
    await waiting.waitFor();
    const ticket = ((await waiting.getByTestId("queue-card-ticket").textContent()) ?? "").trim();
    expect(ticket).not.toBe("");
    expect(await waiting.textContent()).toContain(DOCTOR);

    await kiosk.getByTestId("kiosk-waiting").filter({ hasText: ticket }).first().waitFor();

    await waiting.getByRole("button", { name: "Bemorni chaqirish" }).click();
    const called = cardIn(board, "called", patient);
    await called.waitFor();
    expect(await waiting.count()).toBe(0);
    const onDisplay = kiosk.getByTestId("kiosk-called").filter({ hasText: patient });
    await onDisplay.waitFor();
    expect(await onDisplay.textContent()).toContain(DOCTOR);
    expect(await onDisplay.textContent()).toContain(ticket);
    await kiosk.screenshot({ path: artifactPath("queue-kiosk-called.png") });

    await called.getByRole("button", { name: "Keyingini chaqirish" }).click();
    await toastWith(board, "Bemorni chaqirish").waitFor();
    const serving = cardIn(board, "serving", patient);
    await serving.waitFor();
    await kiosk.getByTestId("kiosk-called").filter({ hasText: patient }).waitFor({ state: "detached" });

    await serving.getByRole("button", { name: "Qabulni yakunlash" }).click();
    await toastWith(board, "Qabulni yakunlash").waitFor();
    const served = cardIn(board, "served", patient);
    await served.waitFor();
    expect(await served.getByRole("button").count()).toBe(0);
    await board.screenshot({ path: artifactPath("queue-board-served.png") });

    expect(kioskErrors).toEqual([]);
    expectNoProblems(problems);
    await board.context().close();
  });
});
