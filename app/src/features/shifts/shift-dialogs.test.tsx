import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { CloseShiftDialog } from "./close-shift-dialog";
import { EncashDialog } from "./encash-dialog";
import { OpenShiftDialog } from "./open-shift-dialog";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({
  shifts: { expectedCash: vi.fn(), close: vi.fn(), open: vi.fn(), verifyActivePin: vi.fn() },
  shiftSchedules: { forDate: vi.fn() },
  shiftOperators: { list: vi.fn() },
  cashier: { encash: vi.fn() },
}));
vi.mock("../../lib/api", () => ({ api }));

const NBSP = "\u00a0";

function wrap(node: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{node}</QueryClientProvider>);
}

const button = (name: string) => screen.getByRole<HTMLButtonElement>("button", { name });

beforeEach(() => {
  for (const group of Object.values(api)) for (const fn of Object.values(group)) fn.mockReset();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

describe("CloseShiftDialog", () => {
  const shift = { id: "s1", opened_at: "2026-12-15T08:00:00Z", operator: null, opening_cash_uzs: 100_000 };
  const expected = {
    shift_id: "s1",
    opening_cash_uzs: 100_000,
    cash_in_uzs: 500_000,
    card_in_uzs: 0,
    electronic_in_uzs: 0,
    expected_cash_uzs: 600_000,
    opened_at: shift.opened_at,
    closed_at: null,
  };

  it("cannot close before the expected cash arrives, then fills the counted field with it and closes without a note", async () => {
    let arrive: (value: typeof expected) => void = () => undefined;
    api.shifts.expectedCash.mockReturnValue(new Promise((resolve) => (arrive = resolve)));
    api.shifts.close.mockResolvedValue(undefined);
    const onClosed = vi.fn();
    wrap(<CloseShiftDialog shift={shift} onClose={vi.fn()} onClosed={onClosed} />);

    expect(screen.getByTestId("expected-cash").textContent).toContain("...");
    expect(button("Yopish").disabled).toBe(true);

    arrive(expected);
    await waitFor(() => expect(screen.getByLabelText<HTMLInputElement>("Sizdagi naqd pul (so'm)").value).toBe("600000"));
    expect(screen.getByTestId("expected-cash").textContent).toContain(`600${NBSP}000 so'm`);
    expect(screen.getByTestId("expected-cash-parts").textContent).toBe(`Boshlang'ich 100${NBSP}000 + Naqd kirim 500${NBSP}000`);
    expect(screen.getByTestId("cash-difference").textContent).toContain("mos");
    expect(screen.getByText("Izoh (ixtiyoriy)")).toBeDefined();

    fireEvent.click(button("Yopish"));
    await waitFor(() => expect(onClosed).toHaveBeenCalledWith("s1"));
    expect(api.shifts.close).toHaveBeenCalledWith("s1", { actual_cash_uzs: 600_000 });
    expect(toast.success).toHaveBeenCalledWith("Smena yopildi");
  });

  it("with 1 000 short shows the negative difference and needs a note before closing", async () => {
    api.shifts.expectedCash.mockResolvedValue(expected);
    api.shifts.close.mockResolvedValue(undefined);
    wrap(<CloseShiftDialog shift={shift} onClose={vi.fn()} onClosed={vi.fn()} />);
    const counted = await screen.findByDisplayValue("600000");
    fireEvent.change(counted, { target: { value: "599000" } });

    expect(screen.getByTestId("cash-difference").textContent).toContain(`-1${NBSP}000 kam`);
    expect(screen.getByText("Izoh — farq sababi majburiy")).toBeDefined();
    expect(screen.getByRole("alert").textContent).toBe("Naqd farqi bor — yopish uchun sababini yozing.");
    expect(screen.getByPlaceholderText("Yetishmagan pul sababi…")).toBeDefined();
    expect(button("Yopish").disabled).toBe(true);

    fireEvent.change(screen.getByPlaceholderText("Yetishmagan pul sababi…"), { target: { value: "   " } });
    expect(button("Yopish").disabled).toBe(true);
    fireEvent.change(screen.getByPlaceholderText("Yetishmagan pul sababi…"), { target: { value: " chegirma " } });
    expect(button("Yopish").disabled).toBe(false);
    fireEvent.click(button("Yopish"));
    await waitFor(() =>
      expect(api.shifts.close).toHaveBeenCalledWith("s1", { actual_cash_uzs: 599_000, closing_notes: "chegirma" }),
    );
  });

  it("counts banknotes: 3 × 200 000 and 4 × 1 000 give 604 000 so'm and an excess over the expected cash", async () => {
    api.shifts.expectedCash.mockResolvedValue(expected);
    wrap(<CloseShiftDialog shift={shift} onClose={vi.fn()} onClosed={vi.fn()} />);
    await screen.findByDisplayValue("600000");
    fireEvent.click(screen.getByRole("tab", { name: "Kupura bo'yicha sanash" }));
    const counter = screen.getByTestId("denomination-counter");
    fireEvent.change(within(counter).getByLabelText("200 000"), { target: { value: "3" } });
    fireEvent.change(within(counter).getByLabelText("1 000"), { target: { value: "4" } });

    expect(screen.getByTestId("denomination-total").textContent).toBe(`604${NBSP}000 so'm`);
    expect(screen.getByTestId("cash-difference").textContent).toContain(`+4${NBSP}000 ortiq`);
    expect(screen.getByPlaceholderText("Ortiqcha pul sababi…")).toBeDefined();
  });
});

describe("CloseShiftDialog's expected cash line", () => {
  it("names the encashment and every other part, adding up to the expected cash shown", async () => {
    api.shifts.expectedCash.mockResolvedValue({
      shift_id: "s1",
      opening_cash_uzs: 100_000,
      opening_diff_uzs: -20_000,
      cash_in_uzs: 900_000,
      cash_out_uzs: 50_000,
      encashed_uzs: 600_000,
      adjustments_uzs: 10_000,
      card_in_uzs: 0,
      electronic_in_uzs: 0,
      expected_cash_uzs: 360_000,
      opened_at: "2026-12-15T08:00:00Z",
      closed_at: null,
    });
    wrap(<CloseShiftDialog shift={{ id: "s1", opened_at: "2026-12-15T08:00:00Z", operator: null }} onClose={vi.fn()} onClosed={vi.fn()} />);
    await screen.findByDisplayValue("360000");
    expect(screen.getByTestId("expected-cash").textContent).toContain(`360${NBSP}000 so'm`);
    expect(screen.getByTestId("expected-cash-parts").textContent).toBe(
      `Boshlang'ich 100${NBSP}000 + Naqd kirim 900${NBSP}000 − Naqd chiqim 50${NBSP}000 − Inkasatsiya 600${NBSP}000 + Tuzatish 10${NBSP}000`,
    );
    expect(screen.getByTestId("opening-diff").textContent).toBe(`Ochilishdagi farq: -20${NBSP}000 so'm`);
  });
});

describe("OpenShiftDialog", () => {
  const operator = { id: "o1", full_name: "aziza karimova", role: "cashier", color: "#2563eb" };

  it("picks the first schedule and operator, keeps PIN digits only and sends 0 for an empty opening cash", async () => {
    api.shiftSchedules.forDate.mockResolvedValue([
      { id: "sc1", name_i18n: { "uz-Latn": "Ertalabki" }, start_time: "08:00:00", end_time: "14:00:00", operators: [{ operator }] },
    ]);
    api.shiftOperators.list.mockResolvedValue([]);
    api.shifts.open.mockResolvedValue({ id: "s9" });
    const onClose = vi.fn();
    wrap(<OpenShiftDialog register="reception" onClose={onClose} />);

    expect(await screen.findByText("08:00 – 14:00")).toBeDefined();
    expect(screen.getByRole("radio", { name: /aziza karimova/ }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("AZ")).toBeDefined();

    const pin = screen.getByLabelText<HTMLInputElement>("PIN kod");
    fireEvent.change(pin, { target: { value: "12a" } });
    expect(pin.value).toBe("12");
    expect(button("Smenani ochish").disabled).toBe(true);
    fireEvent.change(pin, { target: { value: "1234" } });
    fireEvent.change(screen.getByLabelText("Ochilish kassasi (so‘m)"), { target: { value: "" } });
    fireEvent.click(button("Smenani ochish"));

    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(api.shifts.open).toHaveBeenCalledWith(
      { operator_id: "o1", schedule_id: "sc1", pin: "1234", opening_cash_uzs: 0, opened_via: "pos" },
      "reception",
    );
    expect(toast.success).toHaveBeenCalledWith("Smena ochildi");
  });

  it("keeps the dialog open with the server's message when the PIN is refused", async () => {
    api.shiftSchedules.forDate.mockResolvedValue([]);
    api.shiftOperators.list.mockResolvedValue([{ ...operator, is_active: true, sort_order: 0 }]);
    api.shifts.open.mockRejectedValue(new Error("PIN noto‘g‘ri"));
    const onClose = vi.fn();
    wrap(<OpenShiftDialog register="inpatient" onClose={onClose} />);

    expect(
      await screen.findByText("Bugun uchun jadval konfiguratsiya qilinmagan. Sozlamalar → Smena jadvallari."),
    ).toBeDefined();
    await screen.findByRole("radio", { name: /aziza karimova/ });
    fireEvent.change(screen.getByLabelText("PIN kod"), { target: { value: "9999" } });
    fireEvent.click(button("Smenani ochish"));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("PIN noto‘g‘ri"));
    expect(api.shifts.open.mock.calls[0]?.[0]).not.toHaveProperty("schedule_id");
    expect(api.shifts.open.mock.calls[0]?.[1]).toBe("inpatient");
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe("EncashDialog", () => {
  it("checks the PIN first and sends nothing when it is refused", async () => {
    api.shifts.verifyActivePin.mockRejectedValue(new Error(""));
    wrap(<EncashDialog register="reception" onClose={vi.fn()} presetAmount={250_000} presetDestination="Seyf" available={200_000} />);
    expect(screen.getByLabelText<HTMLInputElement>("Summa (so'm)").value).toBe("250000");
    expect(screen.getByRole<HTMLSelectElement>("combobox").value).toBe("Seyf");
    expect(
      // Testing Library folds the no-break grouping space into a plain one when matching text.
      screen.getByText(`Seyfga o'tmagan naqd: 200 000 so'm — bundan ko'p (smena boshlang'ich puli bo'lmasa server rad etadi)`),
    ).toBeDefined();

    fireEvent.change(screen.getByLabelText("Navbatchi PIN *"), { target: { value: "1234" } });
    fireEvent.click(button("O'tkazish"));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Noto'g'ri PIN"));
    expect(api.cashier.encash).not.toHaveBeenCalled();
  });

  it("after a passed PIN sends the amount, destination, note and register", async () => {
    api.shifts.verifyActivePin.mockResolvedValue({ ok: true });
    api.cashier.encash.mockResolvedValue({ ok: true, transaction_id: "t", amount_uzs: 500_000, destination: "Bank" });
    const onClose = vi.fn();
    wrap(<EncashDialog register="inpatient" onClose={onClose} presetAmount={0} />);
    expect(screen.getByLabelText<HTMLInputElement>("Summa (so'm)").value).toBe("");
    fireEvent.change(screen.getByLabelText("Summa (so'm)"), { target: { value: "500 000" } });
    fireEvent.change(screen.getByLabelText("Izoh (ixtiyoriy)"), { target: { value: "Inkassator №123 oldi" } });
    fireEvent.change(screen.getByLabelText("Navbatchi PIN *"), { target: { value: "4321" } });
    fireEvent.click(button("O'tkazish"));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    // The PIN is checked against the open shift of the same register.
    expect(api.shifts.verifyActivePin).toHaveBeenCalledWith("4321", "inpatient");
    expect(api.cashier.encash).toHaveBeenCalledWith({
      amount_uzs: 500_000,
      destination: "Bank",
      notes: "Inkassator №123 oldi",
      register: "inpatient",
    });
    expect(toast.success).toHaveBeenCalledWith(`500${NBSP}000 so'm Bank'ga o'tkazildi`);
  });
});
