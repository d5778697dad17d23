import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AuthContext, SIGNED_OUT_STATE } from "../../providers/auth-context";
import { CashierPage } from "./cashier";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), warning: vi.fn() } }));
const api = vi.hoisted(() => ({
  get: vi.fn(),
  shifts: { active: vi.fn(), open: vi.fn(), expectedCash: vi.fn(), close: vi.fn(), verifyActivePin: vi.fn(), report: vi.fn() },
  shiftSchedules: { forDate: vi.fn() },
  shiftOperators: { list: vi.fn() },
  patients: { list: vi.fn() },
  transactions: { void: vi.fn() },
  cashier: {
    kpis: vi.fn(),
    encash: vi.fn(),
    cashOnHand: vi.fn(),
    safeBalance: vi.fn(),
    cashFlow: vi.fn(),
    transactions: vi.fn(),
    expenses: vi.fn(),
    voidExpense: vi.fn(),
    debtors: vi.fn(),
    debtPayment: vi.fn(),
    refund: vi.fn(),
    shiftBreakdown: vi.fn(),
  },
}));
vi.mock("../../lib/api", () => ({ api }));

const operator = { id: "o1", full_name: "Aziza Karimova", role: "cashier", color: null, is_active: true, sort_order: 0 };
const inpatientShift = {
  id: "in-1",
  register: "inpatient",
  opened_at: "2026-12-16T03:00:00.000Z",
  operator: { id: "o1", full_name: "Aziza Karimova", role: "cashier" },
  opening_cash_uzs: 0,
};
const kpis = {
  today: 250_000,
  yesterday: 0,
  today_total: 250_000,
  yesterday_total: 0,
  month_revenue: 4_000_000,
  month_expenses: 300_000,
  month_payroll: 0,
  month_commission_accrued: 0,
  month_pharmacy_profit: 0,
  month_profit: 3_700_000,
  by_payment_method_today: { cash: 250_000 },
  by_payment_method_today_total: { cash: 250_000 },
  open_shifts: 1,
  pharmacy_debt: 0,
  inpatient_debt: 100_000,
};
const payment = {
  id: "tx-1",
  created_at: "2026-12-16T05:00:00.000Z",
  register: "reception",
  shift_id: "s1",
  amount_uzs: 150_000,
  kind: "payment",
  payment_method: "cash",
  notes: null,
  is_void: false,
  ticket_no: null,
  paid_amount_uzs: 150_000,
  debt_uzs: 0,
  source: "cash_drawer",
  patient: { id: "p1", full_name: "Ali Valiyev", phone: "+998901112233" },
  items: [{ service_name_snapshot: "EKG", quantity: 1, final_amount_uzs: 150_000 }],
};

beforeEach(() => {
  for (const group of Object.values(api)) {
    if (typeof group === "function") group.mockReset();
    else for (const fn of Object.values(group)) fn.mockReset();
  }
  vi.mocked(toast.error).mockReset();
  api.get.mockResolvedValue({ clinic: { name: "Shifo" } });
  api.shifts.active.mockImplementation((register?: string) => Promise.resolve(register === "inpatient" ? inpatientShift : null));
  api.cashier.kpis.mockResolvedValue(kpis);
  api.cashier.cashOnHand.mockResolvedValue({ cash_on_hand_uzs: 250_000, cash_in_uzs: 250_000, encashed_to_safe_uzs: 0, cash_out_uzs: 0, adjustments_uzs: 0 });
  api.cashier.safeBalance.mockResolvedValue({ encashed_total_uzs: 0, manual_deposited_uzs: 0, total_in_uzs: 0, withdrawn_from_safe_uzs: 0, safe_balance_uzs: 0 });
  api.cashier.cashFlow.mockResolvedValue([{ method: "cash", in_uzs: 250_000, out_uzs: 0, net_uzs: 250_000 }]);
  api.cashier.transactions.mockResolvedValue([payment]);
  api.cashier.expenses.mockResolvedValue([]);
  api.cashier.debtors.mockResolvedValue([{ id: "p9", full_name: "Olim Qarzdor", phone: null, debt_uzs: 100_000 }]);
  api.shiftSchedules.forDate.mockResolvedValue([]);
  api.shiftOperators.list.mockResolvedValue([operator]);
  api.patients.list.mockResolvedValue({ items: [{ id: "p1", full_name: "Ali Valiyev", phone: "+998901112233" }], total: 1 });
  api.shifts.open.mockResolvedValue({ id: "s2" });
  api.shifts.verifyActivePin.mockResolvedValue({ ok: true });
  api.cashier.encash.mockResolvedValue({ ok: true, transaction_id: "t", amount_uzs: 1000, destination: "Bank" });
});

function renderPage(role = "cashier") {
  render(
    <AuthContext.Provider value={{ ...SIGNED_OUT_STATE, loading: false, role }}>
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <CashierPage />
      </QueryClientProvider>
    </AuthContext.Provider>,
  );
}

const dialog = () => screen.getByRole("dialog");

describe("CashierPage", () => {
  it("opens a shift on the chosen register and shows that register's open shift", async () => {
    renderPage();
    const bar = () => screen.getByTestId("shift-bar");
    await within(bar()).findByText("Smena yopiq");
    expect(api.shifts.active).toHaveBeenLastCalledWith("reception");

    fireEvent.click(screen.getByRole("button", { name: "Statsionar" }));
    await within(bar()).findByText("Smena ochiq");
    expect(bar().getAttribute("data-register")).toBe("inpatient");
    expect(api.shifts.active).toHaveBeenLastCalledWith("inpatient");
    expect(within(bar()).getByRole("button", { name: "Smenani yopish" })).toBeDefined();
    expect(within(bar()).getByRole("button", { name: /X-hisobot/ })).toBeDefined();

    fireEvent.click(screen.getByRole("button", { name: "Qabulxona" }));
    fireEvent.click(await within(bar()).findByRole("button", { name: "Smenani ochish" }));
    await screen.findByRole("radio", { name: /Aziza Karimova/ });
    fireEvent.change(screen.getByLabelText("PIN kod"), { target: { value: "1234" } });
    fireEvent.click(within(dialog()).getByRole("button", { name: "Smenani ochish" }));
    await waitFor(() => expect(api.shifts.open).toHaveBeenCalled());
    expect(api.shifts.open.mock.calls[0]?.[1]).toBe("reception");
  }, 20_000);

  it("encashes from the inpatient register with the PIN checked against that register's shift", async () => {
    renderPage();
    fireEvent.click(screen.getByRole("button", { name: "Statsionar" }));
    fireEvent.click(screen.getByRole("button", { name: "Pulni olish" }));
    fireEvent.change(screen.getByLabelText("Summa (so'm)"), { target: { value: "1 000" } });
    fireEvent.change(screen.getByLabelText("Navbatchi PIN *"), { target: { value: "4321" } });
    fireEvent.click(screen.getByRole("button", { name: "O'tkazish" }));
    await waitFor(() => expect(api.cashier.encash).toHaveBeenCalled());
    expect(api.shifts.verifyActivePin).toHaveBeenCalledWith("4321", "inpatient");
    expect(api.cashier.encash.mock.calls[0]?.[0]).toMatchObject({ amount_uzs: 1000, register: "inpatient" });
  });

  it("shows the ledger's figures, masks monthly revenue, and a trend of 100 % after a day without takings", async () => {
    renderPage();
    await waitFor(() => expect(screen.getByTestId("kpi-today").textContent).toBe("250\u00a0000 UZS"));
    expect(screen.getByTestId("kpi-month-revenue").textContent).toBe("••••••• UZS");
    expect(screen.getByText("kun: vs kecha 100%")).toBeDefined();
    expect((await screen.findAllByTestId("flow-row")).map((row) => row.textContent)).toEqual(["Naqd250\u00a0000—250\u00a0000"]);
  });

  it("refunds only after the shift's PIN passes, and sends nothing when it is refused", async () => {
    renderPage();
    const fill = async () => {
      fireEvent.click(screen.getByRole("button", { name: "Vozvrat" }));
      fireEvent.change(within(dialog()).getByPlaceholderText("Bemor F.I.O. yoki telefon..."), { target: { value: "Ali" } });
      fireEvent.click(await within(dialog()).findByText(/Ali Valiyev/));
      fireEvent.change(within(dialog()).getByLabelText("Summa (so'm) *"), { target: { value: "50 000" } });
      fireEvent.change(within(dialog()).getByLabelText("Sabab *"), { target: { value: "xizmat berilmadi" } });
      fireEvent.change(within(dialog()).getByLabelText("Navbatchi PIN *"), { target: { value: "1234" } });
      fireEvent.click(within(dialog()).getByRole("button", { name: "Qaytarish" }));
    };
    api.shifts.verifyActivePin.mockRejectedValueOnce(new Error("PIN noto'g'ri"));
    await fill();
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("PIN noto'g'ri"));
    expect(api.cashier.refund).not.toHaveBeenCalled();

    fireEvent.click(within(dialog()).getByRole("button", { name: "Bekor qilish" }));
    api.cashier.refund.mockResolvedValue({ id: "r1", transaction_id: "r1", amount_uzs: -50_000 });
    await fill();
    await waitFor(() => expect(api.cashier.refund).toHaveBeenCalled());
    expect(api.cashier.refund.mock.calls[0]?.[0]).toEqual({
      patient_id: "p1",
      amount_uzs: 50_000,
      payment_method: "cash",
      reason: "xizmat berilmadi",
      source: "cash_drawer",
      register: "reception",
    });
  }, 20_000);

  it("offers cancelling a payment to administrators only", async () => {
    renderPage("cashier");
    await screen.findByTestId("payment-row");
    expect(screen.queryByRole("button", { name: "Bekor qilish" })).toBeNull();
    expect(screen.getByRole("button", { name: "Chekni qayta chop etish" })).toBeDefined();
  });

  it("cancels a payment as an administrator: PIN first, then the void with the reason", async () => {
    api.transactions.void.mockResolvedValue({ ok: true, transaction_id: "tx-1", voided_amount_uzs: 150_000 });
    renderPage("clinic_admin");
    await screen.findByTestId("payment-row");
    fireEvent.click(screen.getByRole("button", { name: "Bekor qilish" }));
    fireEvent.change(within(dialog()).getByLabelText("Sabab (majburiy, kamida 3 belgi)"), { target: { value: "xato" } });
    fireEvent.change(within(dialog()).getByLabelText("Navbatchi PIN (majburiy)"), { target: { value: "1234" } });
    fireEvent.click(within(dialog()).getByRole("button", { name: "Ha, bekor qilish" }));
    await waitFor(() => expect(api.transactions.void).toHaveBeenCalledWith("tx-1", "xato"));
    expect(api.shifts.verifyActivePin.mock.invocationCallOrder[0]).toBeLessThan(api.transactions.void.mock.invocationCallOrder[0] ?? 0);
  });

  it("shows an error toast and keeps the row when an expense cannot be cancelled", async () => {
    api.cashier.expenses.mockResolvedValue([
      { id: "e1", amount_uzs: 20_000, description: "Qog'oz", expense_date: "2026-12-16", payment_method: "cash", category: null },
    ]);
    api.cashier.voidExpense.mockRejectedValue(new Error("Smena yopiq"));
    renderPage();
    fireEvent.click(screen.getByRole("tab", { name: "Rasxotlar" }));
    fireEvent.click(await screen.findByRole("button", { name: "Rasxotni bekor qilish" }));
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Ha, bekor qilish" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Smena yopiq"));
    expect(screen.getByTestId("expense-row")).toBeDefined();
  });

  it("takes a debt payment above the debt: the excess is announced, the whole amount is sent, the change is shown", async () => {
    api.cashier.debtPayment.mockResolvedValue({ id: "d1", transaction_id: "d1", amount_uzs: 150_000, debt_uzs: 0, deposit_uzs: 50_000 });
    renderPage();
    fireEvent.click(screen.getByRole("tab", { name: "Qarzdorlar" }));
    fireEvent.click(await screen.findByRole("button", { name: "Qarz to'lash" }));
    expect(within(dialog()).getByLabelText<HTMLInputElement>("Summa (so'm)").value).toBe("100000");
    fireEvent.change(within(dialog()).getByLabelText("Summa (so'm)"), { target: { value: "150000" } });
    expect(within(dialog()).getByText("Ortiqcha to'lov. Bemor depozitiga +50 000 so'm qo'shiladi.")).toBeDefined();
    fireEvent.change(within(dialog()).getByLabelText("Mijoz bergan naqd"), { target: { value: "200 000" } });
    expect(within(dialog()).getByRole("status").textContent).toBe("Qaytim: 50\u00a0000 so'm");
    fireEvent.click(within(dialog()).getByRole("button", { name: "To'lash" }));
    await waitFor(() => expect(api.cashier.debtPayment).toHaveBeenCalled());
    expect(api.cashier.debtPayment.mock.calls[0]?.[0]).toMatchObject({ patient_id: "p9", amount_uzs: 150_000, payment_method: "cash" });
  });
});
