import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { errorFromAnswer } from "@tulpor/api-client";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { service } from "./desk-test-data";
import { draftKey } from "./reception-draft";
import { AuthContext, SIGNED_OUT_STATE } from "../../providers/auth-context";
import { ReceptionPage } from "./reception-page";

const api = vi.hoisted(() => ({
  get: vi.fn(),
  doctors: { list: vi.fn() },
  services: { list: vi.fn() },
  shifts: { active: vi.fn() },
  cashier: { kpis: vi.fn() },
  patients: { list: vi.fn() },
  reception: { checkout: vi.fn(), openDebts: vi.fn(), payDebt: vi.fn() },
  referrals: { list: vi.fn(), receive: vi.fn() },
}));
vi.mock("../../lib/api", () => ({ api }));

const printing = vi.hoisted(() => ({
  printReceiptHybrid: vi.fn(),
  paymentReceiptHtml: vi.fn(),
  setReceiptSettingsCache: vi.fn(),
}));
vi.mock("../../lib/print-receipt", () => printing);

// The QR dialog is its own piece; here it only reports what it was opened with and pays on request.
vi.mock("../payments/qr-payment-dialog", () => ({
  QrPaymentDialog: (props: { open: boolean; provider: string; amountUzs: number; patientId: string | null; shiftId: string | null; onPaid: (id: string) => void }) =>
    props.open ? (
      <div role="dialog" aria-label="QR">
        <span data-testid="qr-props">{[props.provider, props.amountUzs, props.patientId, props.shiftId].join(" ")}</span>
        <button type="button" onClick={() => props.onPaid("inv-7")}>
          pay
        </button>
      </div>
    ) : null,
}));

const ultrasound = service("s-uzi", 80_000, { "uz-Latn": "UZI" });
const consult = service("s-kon", 50_000, { "uz-Latn": "Konsultatsiya" });
const patient = { id: "p1", full_name: "Karimova Aziza", last_name: "Karimova", phone: "+998901112233", dob: null };

function renderPage(permissions: readonly string[] = []) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const auth = { ...SIGNED_OUT_STATE, loading: false, role: "receptionist", permissions: new Set(permissions), can: (...keys: string[]) => keys.some((key) => permissions.includes(key)) };
  return render(
    <AuthContext.Provider value={auth}>
      <QueryClientProvider client={client}>
        <ReceptionPage />
      </QueryClientProvider>
    </AuthContext.Provider>,
  );
}

const cartTotal = () => screen.getByTestId("cart-total").textContent;

beforeEach(() => {
  window.localStorage.clear();
  vi.clearAllMocks();
  api.get.mockResolvedValue({ clinic: { name: "Shifo Nur", receipt_settings: { paper_width: "58mm" } } });
  api.doctors.list.mockResolvedValue([{ id: "d1", full_name: "Olimov Bekzod", role: "doctor", specialization: "Terapevt" }]);
  api.services.list.mockResolvedValue([ultrasound, consult]);
  api.shifts.active.mockResolvedValue({ id: "shift-1", opened_at: new Date().toISOString(), operator: null, opening_cash_uzs: 0 });
  api.cashier.kpis.mockResolvedValue({ today: 0 });
  api.patients.list.mockResolvedValue({ items: [patient], total: 1 });
  api.referrals.list.mockResolvedValue([]);
  api.reception.openDebts.mockResolvedValue({ patient_id: "p1", debt_uzs: 0, sales: [] });
  api.referrals.receive.mockResolvedValue(undefined);
  printing.paymentReceiptHtml.mockReturnValue("<p>chek</p>");
  printing.printReceiptHybrid.mockResolvedValue({ method: "browser" });
});

describe("ReceptionPage", () => {
  it("takes a visit from search to printed receipt and starts the next one empty", async () => {
    api.reception.checkout.mockResolvedValue({
      patient_id: "p1",
      transaction_id: "t1",
      total_uzs: 210_000,
      paid_uzs: 210_000,
      debt_uzs: 0,
      ticket_no: "003",
      ticket_code: "N-003",
      receipt_no: 41,
      doctor_name: "Olimov Bekzod",
      doctor_specialty: "Terapevt",
      cashier_name: "Nodira",
    });
    renderPage();
    await waitFor(() => expect(printing.setReceiptSettingsCache).toHaveBeenCalledWith({ paper_width: "58mm" }));

    fireEvent.change(screen.getByLabelText("Ism, familiya yoki telefon..."), { target: { value: "Ka" } });
    const row = await screen.findByRole("list", { name: "Topilgan bemorlar" });
    fireEvent.click(within(row).getByRole("button", { name: /Karimova Aziza/ }));
    expect(api.patients.list).toHaveBeenCalledWith({ q: "Ka", page: 1, pageSize: 20 });
    expect(screen.getByTestId("selected-patient").textContent).toContain("+998901112233");

    fireEvent.click(await screen.findByRole("button", { name: /Olimov Bekzod/ }));
    fireEvent.click(await screen.findByRole("button", { name: /^Konsultatsiya/ }));
    fireEvent.click(screen.getByRole("button", { name: /^UZI/ }));
    fireEvent.keyDown(document.body, { key: "+" });
    expect(cartTotal()).toBe("210\u00a0000 so‘m");
    // Typing in a field never changes the cart.
    fireEvent.keyDown(screen.getByLabelText("Izoh"), { key: "-" });
    expect(cartTotal()).toBe("210\u00a0000 so‘m");
    expect(screen.getByLabelText("To‘langan")).toHaveProperty("value", "210000");

    fireEvent.click(screen.getByRole("button", { name: "Qabulni yakunlash" }));
    const confirm = await screen.findByRole("dialog", { name: "Qabulni yakunlash" });
    expect(confirm.textContent).toContain("Karimova Aziza — 2 ta xizmat, jami 210\u00a0000 so‘m. Yakunlash usulini tanlang.");
    fireEvent.click(within(confirm).getByRole("button", { name: "Chek bilan yakunlash" }));

    const receipt = await screen.findByRole("dialog", { name: "Chek tayyor" });
    expect(api.reception.checkout).toHaveBeenCalledWith({
      patient: { id: "p1" },
      doctor_id: "d1",
      items: [
        { service_id: "s-kon", quantity: 1, unit_price_uzs: 50_000, discount_uzs: 0 },
        { service_id: "s-uzi", quantity: 2, unit_price_uzs: 80_000, discount_uzs: 0 },
      ],
      payment_method: "cash",
      paid_amount_uzs: 210_000,
      debt_uzs: 0,
      add_to_queue: true,
    });
    // The ticket reads as the board and the kiosk show it.
    expect(within(receipt).getByTestId("ticket").textContent).toBe("Navbat raqamiN-003");
    expect(within(receipt).queryByText("Qarz")).toBeNull();
    // The visit is over while its receipt is still shown: nothing of it is left to come back on a reload.
    for (const field of ["patient", "doctor", "cart", "paid", "debt", "notes"] as const) expect(window.localStorage.getItem(draftKey(field))).toBeNull();

    fireEvent.click(within(receipt).getByRole("button", { name: "Chop etish" }));
    await waitFor(() => expect(printing.printReceiptHybrid).toHaveBeenCalledTimes(1));
    const [content, html, kind] = printing.printReceiptHybrid.mock.calls[0] as [{ header: string; lines: { text: string }[] }, string, string];
    expect({ header: content.header, html, kind }).toEqual({ header: "Shifo Nur", html: "<p>chek</p>", kind: "receipt" });
    expect(content.lines.map((l) => l.text)).toEqual(expect.arrayContaining(["Chek №: 41", "Navbat: N-003", "Kassir: Nodira", "To'lov usuli: Naqd"]));
    expect(printing.paymentReceiptHtml).toHaveBeenCalledWith(
      expect.objectContaining({ clinicName: "Shifo Nur", ticketNo: "N-003", receiptNo: "41", cashierName: "Nodira", paymentMethod: "cash" }),
    );

    fireEvent.click(within(receipt).getByRole("button", { name: "Yangi qabul" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(screen.getByText("Xizmatlarni tanlang")).toBeTruthy();
    expect(screen.queryByTestId("selected-patient")).toBeNull();
    for (const field of ["patient", "doctor", "cart", "paid", "debt"] as const) expect(window.localStorage.getItem(draftKey(field))).toBeNull();
  }, 60_000);

  it("restores a stored visit, keeps completion shut without a shift and keeps the form when checkout fails", async () => {
    window.localStorage.setItem(draftKey("patient"), JSON.stringify(patient));
    window.localStorage.setItem(draftKey("cart"), JSON.stringify([{ service: consult, quantity: 2, discount_uzs: 0 }]));
    window.localStorage.setItem(draftKey("paymentMethod"), JSON.stringify("debt"));
    window.localStorage.setItem(draftKey("notes"), JSON.stringify("ertaga keladi"));
    let shiftOpen = false;
    api.shifts.active.mockImplementation(() => Promise.resolve(shiftOpen ? { id: "shift-1", opened_at: new Date().toISOString(), operator: null } : null));
    api.reception.checkout.mockRejectedValue(new Error("Narx o‘zgargan"));
    const errors = vi.spyOn(toast, "error");

    const view = renderPage();
    await screen.findByText("Smena yopiq. Avval yuqoridan smenani oching.");
    expect(screen.getByTestId("selected-patient").textContent).toContain("Karimova Aziza");
    expect(cartTotal()).toBe("100\u00a0000 so‘m");
    expect(screen.getByLabelText("Izoh")).toHaveProperty("value", "ertaga keladi");
    expect(screen.getByRole("button", { name: "Qarz" }).getAttribute("aria-pressed")).toBe("true");
    expect([screen.getByLabelText("To‘langan"), screen.getByLabelText("Qarz")].map((f) => (f as HTMLInputElement).value)).toEqual(["0", "100000"]);
    expect(screen.getByRole("button", { name: "Qabulni yakunlash" })).toHaveProperty("disabled", true);

    shiftOpen = true;
    view.unmount();
    renderPage();
    const complete = await screen.findByRole("button", { name: "Qabulni yakunlash" });
    await waitFor(() => expect(complete).toHaveProperty("disabled", false));
    fireEvent.click(complete);
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Cheksiz yakunlash" }));
    await waitFor(() => expect(errors).toHaveBeenCalledWith("Narx o‘zgargan"));
    expect(api.reception.checkout).toHaveBeenCalledWith(expect.objectContaining({ payment_method: "debt", paid_amount_uzs: 0, debt_uzs: 100_000, notes: "ertaga keladi", add_to_queue: false }));
    await act(() => Promise.resolve());
    expect(screen.getByTestId("selected-patient")).toBeTruthy();
    expect(cartTotal()).toBe("100\u00a0000 so‘m");
  }, 60_000);

  it("takes a Click QR payment before the confirmation and sends the paid invoice", async () => {
    window.localStorage.setItem(draftKey("patient"), JSON.stringify(patient));
    window.localStorage.setItem(draftKey("cart"), JSON.stringify([{ service: consult, quantity: 2, discount_uzs: 0 }]));
    api.reception.checkout.mockResolvedValue({ transaction_id: "t9", total_uzs: 100_000, paid_uzs: 100_000, debt_uzs: 0, ticket_no: null });
    renderPage();
    const panel = await screen.findByTestId("payment-panel");
    fireEvent.click(within(panel).getByRole("button", { name: "Click QR" }));
    const payByQr = within(panel).getByRole("button", { name: "QR orqali to‘lov" });
    await waitFor(() => expect(payByQr).toHaveProperty("disabled", false));
    fireEvent.click(payByQr);

    const qr = await screen.findByRole("dialog", { name: "QR" });
    expect(within(qr).getByTestId("qr-props").textContent).toBe("click 100000 p1 shift-1");
    fireEvent.click(within(qr).getByRole("button", { name: "pay" }));
    const confirm = await screen.findByRole("dialog", { name: "Qabulni yakunlash" });
    expect(screen.queryByRole("dialog", { name: "QR" })).toBeNull();
    expect(within(panel).getByText("QR to‘lov tasdiqlandi. Qabulni yakunlashingiz mumkin.")).toBeTruthy();
    fireEvent.click(within(confirm).getByRole("button", { name: "Chek bilan yakunlash" }));

    const receipt = await screen.findByRole("dialog", { name: "Chek tayyor" });
    expect(api.reception.checkout).toHaveBeenCalledWith(expect.objectContaining({ payment_method: "click", paid_amount_uzs: 100_000, provider_reference: "inv-7" }));
    expect(within(receipt).queryByTestId("ticket")).toBeNull();
    fireEvent.click(within(receipt).getByRole("button", { name: "Yangi qabul" }));
    // The reset forgets the invoice, and the next visit starts on cash.
    await waitFor(() => expect(within(panel).queryByText(/QR to‘lov tasdiqlandi/)).toBeNull());
    expect(within(panel).getByRole("button", { name: "Naqd" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(panel).getByRole("button", { name: "Qabulni yakunlash" })).toHaveProperty("disabled", true);
  }, 60_000);

  it("takes in a doctor's referral: its patient is selected and its service goes to the cart", async () => {
    api.referrals.list.mockResolvedValue([
      {
        id: "r1",
        patient_id: "p2",
        referral_kind: "service",
        urgency: "routine",
        status: "pending",
        clinical_indication: null,
        created_at: new Date().toISOString(),
        patient: { id: "p2", full_name: "Sobirov Anvar", phone: "+998907776655" },
        doctor: { id: "d1", full_name: "Olimov Bekzod" },
        service: { id: "s-uzi", name: "UZI", price_uzs: 80_000 },
        diagnostic: null,
        lab: null,
      },
    ]);
    renderPage();
    await screen.findByRole("button", { name: /^UZI/ });
    fireEvent.click(await screen.findByRole("button", { name: "Chek" }));
    await waitFor(() => expect(screen.getByTestId("selected-patient").textContent).toContain("Sobirov Anvar"));
    expect(api.referrals.receive).toHaveBeenCalledWith("r1");
    expect(cartTotal()).toBe("80\u00a0000 so‘m");
  }, 60_000);

  it("after a refused price re-reads the catalogue, shows each change and completes at the new price", async () => {
    window.localStorage.setItem(draftKey("patient"), JSON.stringify(patient));
    window.localStorage.setItem(draftKey("cart"), JSON.stringify([{ service: consult, quantity: 2, discount_uzs: 0 }, { service: ultrasound, quantity: 1, discount_uzs: 0 }]));
    const message = "“Konsultatsiya” xizmatining narxi o‘zgargan: hozirgi narxi 60 000 so‘m. Savatni yangilab, qayta urinib ko‘ring";
    api.reception.checkout
      .mockRejectedValueOnce(errorFromAnswer(409, "Conflict", { error: { code: "PRICE_CHANGED", message, details: { service_id: "s-kon" } } }))
      .mockResolvedValueOnce({ transaction_id: "t2", total_uzs: 200_000, paid_uzs: 200_000, debt_uzs: 0, ticket_no: null });
    const errors = vi.spyOn(toast, "error");
    renderPage();
    const complete = await screen.findByRole("button", { name: "Qabulni yakunlash" });
    await waitFor(() => expect(complete).toHaveProperty("disabled", false));
    expect(screen.queryByRole("button", { name: "Narxlarni yangilash" })).toBeNull();
    fireEvent.click(complete);
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Cheksiz yakunlash" }));
    await waitFor(() => expect(errors).toHaveBeenCalledWith(message));

    api.services.list.mockResolvedValue([ultrasound, { ...consult, price_uzs: 60_000 }]);
    fireEvent.click(await screen.findByRole("button", { name: "Narxlarni yangilash" }));
    const changes = await screen.findByTestId("price-changes");
    expect(changes.textContent.replaceAll("\u00a0", " ")).toBe("Konsultatsiya: 50 000 so‘m → 60 000 so‘m");
    expect(cartTotal()).toBe("200\u00a0000 so‘m");
    expect(screen.getByLabelText("To‘langan")).toHaveProperty("value", "200000");
    expect(screen.queryByRole("button", { name: "Narxlarni yangilash" })).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Qabulni yakunlash" }));
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Cheksiz yakunlash" }));
    await waitFor(() => expect(api.reception.checkout).toHaveBeenCalledTimes(2));
    expect(api.reception.checkout).toHaveBeenLastCalledWith(
      expect.objectContaining({
        items: [
          { service_id: "s-kon", quantity: 2, unit_price_uzs: 60_000, discount_uzs: 0 },
          { service_id: "s-uzi", quantity: 1, unit_price_uzs: 80_000, discount_uzs: 0 },
        ],
        paid_amount_uzs: 200_000,
      }),
    );
  }, 60_000);

  it.each([
    { name: "without the permission", permissions: [], offered: false },
    { name: "with “reception.discount”", permissions: ["reception.discount"], offered: true },
  ])("offers a line discount only $name, and asks its reason before completing", async ({ permissions, offered }) => {
    window.localStorage.setItem(draftKey("patient"), JSON.stringify(patient));
    window.localStorage.setItem(draftKey("cart"), JSON.stringify([{ service: consult, quantity: 2, discount_uzs: 0 }]));
    api.reception.checkout.mockResolvedValue({ transaction_id: "t3", total_uzs: 90_000, paid_uzs: 90_000, debt_uzs: 0, ticket_no: null });
    renderPage(permissions);
    const complete = await screen.findByRole("button", { name: "Qabulni yakunlash" });
    await waitFor(() => expect(complete).toHaveProperty("disabled", false));
    const field = screen.queryByLabelText("Konsultatsiya — chegirma");
    expect(field !== null).toBe(offered);
    if (!field) return;

    fireEvent.change(field, { target: { value: "10 000" } });
    expect(cartTotal()).toBe("90\u00a0000 so‘m");
    expect(complete).toHaveProperty("disabled", true);
    const reason = screen.getByLabelText("Chegirma sababi");
    fireEvent.change(reason, { target: { value: " ab " } });
    expect(screen.getByText("Chegirma sababini yozing (kamida 3 ta belgi)")).toBeTruthy();
    expect(complete).toHaveProperty("disabled", true);
    fireEvent.change(reason, { target: { value: "Nafaqaxo‘r" } });
    expect(complete).toHaveProperty("disabled", false);
    fireEvent.click(complete);
    fireEvent.click(within(await screen.findByRole("dialog")).getByRole("button", { name: "Cheksiz yakunlash" }));
    await waitFor(() => expect(api.reception.checkout).toHaveBeenCalledTimes(1));
    expect(api.reception.checkout).toHaveBeenCalledWith(
      expect.objectContaining({
        items: [{ service_id: "s-kon", quantity: 2, unit_price_uzs: 50_000, discount_uzs: 10_000 }],
        paid_amount_uzs: 90_000,
        discount_reason: "Nafaqaxo‘r",
      }),
    );
  }, 60_000);

  it("settles the walk-in's open line of the chosen patient against the debt, with a receipt, without selling it again", async () => {
    const walkIn = {
      transaction_id: "t-walk",
      created_at: new Date().toISOString(),
      total_uzs: 50_000,
      debt_uzs: 50_000,
      open_uzs: 50_000,
      ticket_no: "004",
      ticket_code: "N-004",
      doctor_name: "Olimov Bekzod",
      lines: [{ service_id: "s-kon", name: "Konsultatsiya", quantity: 1, amount_uzs: 50_000 }],
    };
    api.reception.openDebts.mockResolvedValueOnce({ patient_id: "p1", debt_uzs: 50_000, sales: [walkIn] });
    api.reception.payDebt.mockResolvedValue({ id: "post-1", transaction_id: "post-1", amount_uzs: 50_000, debt_uzs: 0, deposit_uzs: 0 });
    window.localStorage.setItem(draftKey("patient"), JSON.stringify(patient));
    renderPage();
    const debts = await screen.findByTestId("open-debts");
    expect(api.reception.openDebts).toHaveBeenCalledWith("p1");
    expect(within(debts).getByTestId("open-debt").textContent).toContain("N-004 · Olimov Bekzod");
    fireEvent.click(within(debts).getByRole("button", { name: "Plastik" }));
    fireEvent.click(within(debts).getByRole("button", { name: "Qarzni to‘lash" }));

    const receipt = await screen.findByRole("dialog", { name: "Chek tayyor" });
    expect(api.reception.payDebt).toHaveBeenCalledWith({ patient_id: "p1", amount_uzs: 50_000, payment_method: "card" });
    expect(api.reception.checkout).not.toHaveBeenCalled();
    expect(within(receipt).getByTestId("ticket").textContent).toBe("Navbat raqamiN-004");
    fireEvent.click(within(receipt).getByRole("button", { name: "Chop etish" }));
    await waitFor(() => expect(printing.printReceiptHybrid).toHaveBeenCalledTimes(1));
    const [content] = printing.printReceiptHybrid.mock.calls[0] as [{ lines: { text: string }[]; items: unknown[]; paid_uzs: number }];
    expect(content.lines.map((l) => l.text)).toEqual(expect.arrayContaining(["Navbat: N-004", "To'lov usuli: Plastik"]));
    expect({ items: content.items, paid: content.paid_uzs }).toEqual({ items: [{ name: "Konsultatsiya", qty: 1, amount: 50_000 }], paid: 50_000 });
    // Paid: the patient has nothing open any more.
    await waitFor(() => expect(screen.queryByTestId("open-debts")).toBeNull());
  }, 60_000);
});
