import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { kanbanOf } from "./queue-test-data";
import { QueuePage } from "./queue-page";

const api = vi.hoisted(() => ({
  get: vi.fn(),
  queues: { kanban: vi.fn() },
  doctors: { list: vi.fn() },
  services: { list: vi.fn() },
  reception: { checkout: vi.fn() },
}));
vi.mock("../../lib/api", () => ({ api }));

const printing = vi.hoisted(() => ({ printReceiptHybrid: vi.fn(), queueTicketHtml: vi.fn(), setReceiptSettingsCache: vi.fn() }));
vi.mock("../../lib/print-receipt", () => printing);

const consult = { id: "s-kon", name_i18n: { "uz-Latn": "Konsultatsiya" }, price_uzs: 120_000, duration_min: 15, doctor_required: true, sort_order: 0 };
const freeCheck = { id: "s-free", name_i18n: { ru: "Осмотр" }, price_uzs: 0, duration_min: 10, doctor_required: false, sort_order: 1 };

function renderPage() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <QueuePage />
    </QueryClientProvider>,
  );
}

const boardRead = () => waitFor(() => expect(screen.queryByTestId("queue-board-loading")).toBeNull());

/** Opens the walk-in dialog and takes it to the patient step with the doctor and, when named, a service. */
async function toPatientStep(service?: string): Promise<HTMLElement> {
  await boardRead();
  fireEvent.click(screen.getByRole("button", { name: "Navbat qo'shish" }));
  const dialog = await screen.findByRole("dialog", { name: "Navbat qo'shish" });
  const next = () => within(dialog).getByRole("button", { name: "Davom etish" });
  expect(next()).toHaveProperty("disabled", true);
  expect(within(dialog).queryByRole("button", { name: "Orqaga" })).toBeNull();
  fireEvent.click(await within(dialog).findByRole("button", { name: /Olimov Bekzod/ }));
  fireEvent.click(next());
  const tile = await within(dialog).findByRole("button", { name: "Xizmat tanlang (ixtiyoriy)" });
  expect(tile.getAttribute("aria-pressed")).toBe("true");
  if (service) fireEvent.click(within(dialog).getByRole("button", { name: new RegExp(`^${service}`) }));
  fireEvent.click(next());
  return dialog;
}

function fillPatient(dialog: HTMLElement, fields: Record<string, string>) {
  for (const [label, value] of Object.entries(fields)) fireEvent.change(within(dialog).getByLabelText(label), { target: { value } });
}

beforeEach(() => {
  vi.clearAllMocks();
  api.get.mockResolvedValue({ clinic: { name: null } });
  api.queues.kanban.mockResolvedValue(kanbanOf([]));
  api.doctors.list.mockResolvedValue([
    { id: "d1", full_name: "Olimov Bekzod", role: "doctor", phone: "+998901112233" },
    { id: "d2", full_name: "Qodirova Malika", role: "radiologist" },
  ]);
  api.services.list.mockResolvedValue([consult, freeCheck]);
  printing.printReceiptHybrid.mockResolvedValue({ method: "browser" });
  printing.queueTicketHtml.mockReturnValue("<p>chipta</p>");
});

describe("AddQueueDialog", () => {
  it("walks the three steps and registers the walk-in with the service as debt, then shows the ticket", async () => {
    const success = vi.spyOn(toast, "success");
    api.reception.checkout.mockResolvedValue({ ticket_no: "015", ticket_code: "N-015", patient_id: "p1", transaction_id: "t1" });
    renderPage();
    await boardRead();
    fireEvent.click(screen.getByRole("button", { name: "Navbat qo'shish" }));
    const dialog = await screen.findByRole("dialog", { name: "Navbat qo'shish" });
    expect(within(dialog).getByRole("button", { name: /Olimov Bekzod/ }).textContent).toContain("Shifokor • +998901112233");
    expect(within(dialog).getByRole("button", { name: /Qodirova Malika/ }).textContent).toContain("Radiolog");
    fireEvent.click(within(dialog).getByRole("button", { name: "Bekor qilish" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    const walkIn = await toPatientStep("Konsultatsiya");
    const finish = within(walkIn).getByRole("button", { name: "Navbat qo'shish" });
    expect(finish).toHaveProperty("disabled", true);
    fillPatient(walkIn, { "Familiya *": " Aliyev ", "Ism *": "   ", Telefon: " +998 90 123 45 67 ", Yosh: "35" });
    expect(finish).toHaveProperty("disabled", true);
    fillPatient(walkIn, { "Ism *": " Sardor ", Yosh: "130" });
    expect(within(walkIn).getByRole("alert").textContent).toBe("Yosh 0 dan 120 gacha butun son bo‘lishi kerak");
    expect(finish).toHaveProperty("disabled", true);
    fillPatient(walkIn, { Yosh: "35", Jins: "female" });
    fireEvent.click(finish);

    await waitFor(() => expect(api.reception.checkout).toHaveBeenCalledTimes(1));
    expect(api.reception.checkout).toHaveBeenCalledWith({
      patient: { first_name: "Sardor", last_name: "Aliyev", phone: "+998 90 123 45 67", dob: `${new Date().getFullYear() - 35}-01-01`, gender: "female" },
      doctor_id: "d1",
      items: [{ service_id: "s-kon", quantity: 1, unit_price_uzs: 120_000, discount_uzs: 0 }],
      payment_method: "debt",
      paid_amount_uzs: 0,
      debt_uzs: 120_000,
      add_to_queue: true,
    });
    const ticket = await screen.findByRole("dialog", { name: "Chek" });
    expect(screen.queryByRole("dialog", { name: "Navbat qo'shish" })).toBeNull();
    // The code the board and the kiosk show, not the bare number.
    expect(success).toHaveBeenCalledWith("Navbat raqami: N-015");
    expect(within(ticket).getByTestId("ticket-number").textContent).toBe("N-015");
    const preview = within(ticket).getByTestId("ticket-preview").textContent;
    for (const text of ["Klinika", "NAVBAT RAQAMI", "Aliyev Sardor", "Olimov Bekzod", "Soha:Shifokor", "Xizmat:Konsultatsiya"]) expect(preview).toContain(text);
    expect(api.queues.kanban.mock.calls.length).toBeGreaterThan(1);

    fireEvent.click(within(ticket).getByRole("button", { name: "Chop etish" }));
    await waitFor(() => expect(printing.printReceiptHybrid).toHaveBeenCalledTimes(1));
    const [content] = printing.printReceiptHybrid.mock.calls[0] as [{ lines: { text: string }[] }];
    expect(content.lines.map((line) => line.text).at(-1)).toBe("Xizmat: Konsultatsiya");

    // A new opening starts empty at the first step.
    fireEvent.click(within(ticket).getByRole("button", { name: "Yopish" }));
    fireEvent.click(screen.getByRole("button", { name: "Navbat qo'shish" }));
    const again = await screen.findByRole("dialog", { name: "Navbat qo'shish" });
    expect(within(again).getByRole("button", { name: "Davom etish" })).toHaveProperty("disabled", true);
  }, 60_000);

  it.each([
    { name: "no service", service: undefined, items: [], method: "cash", debt: 0 },
    { name: "a free service", service: "Осмотр", items: [{ service_id: "s-free", quantity: 1, unit_price_uzs: 0, discount_uzs: 0 }], method: "cash", debt: 0 },
  ])("registers with $name in cash; without a ticket number it warns and opens no ticket", async ({ service, items, method, debt }) => {
    const warning = vi.spyOn(toast, "warning");
    api.reception.checkout.mockResolvedValue({ ticket_no: null, patient_id: "p1" });
    renderPage();
    const dialog = await toPatientStep(service);
    fillPatient(dialog, { "Ism *": "Sardor" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Navbat qo'shish" }));
    await waitFor(() => expect(warning).toHaveBeenCalledWith("Navbatga qo‘shildi, lekin chipta raqami olinmadi"));
    expect(api.reception.checkout).toHaveBeenCalledWith(
      expect.objectContaining({ patient: { first_name: "Sardor", last_name: "", gender: "male" }, items, payment_method: method, debt_uzs: debt }),
    );
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  }, 60_000);

  it("keeps the dialog and its fields when the checkout fails, with the server's message", async () => {
    const errors = vi.spyOn(toast, "error");
    api.reception.checkout.mockRejectedValue(new Error("Xizmat narxi o‘zgardi. Sahifani yangilang."));
    renderPage();
    const dialog = await toPatientStep("Konsultatsiya");
    fillPatient(dialog, { "Familiya *": "Aliyev", "Ism *": "Sardor" });
    fireEvent.click(within(dialog).getByRole("button", { name: "Navbat qo'shish" }));
    await waitFor(() => expect(errors).toHaveBeenCalledWith("Xizmat narxi o‘zgardi. Sahifani yangilang."));
    expect(screen.getByRole("dialog", { name: "Navbat qo'shish" })).toBe(dialog);
    expect(within(dialog).getByLabelText("Ism *")).toHaveProperty("value", "Sardor");
    expect(screen.queryByRole("dialog", { name: "Chek" })).toBeNull();
    fireEvent.click(within(dialog).getByRole("button", { name: "Orqaga" }));
    expect(within(dialog).getByRole("button", { name: /^Konsultatsiya/ }).getAttribute("aria-pressed")).toBe("true");
  }, 60_000);
});
