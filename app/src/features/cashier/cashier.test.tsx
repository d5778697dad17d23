import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { CashierPage } from "./cashier";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({
  shifts: { active: vi.fn(), open: vi.fn(), expectedCash: vi.fn(), close: vi.fn(), verifyActivePin: vi.fn() },
  shiftSchedules: { forDate: vi.fn() },
  shiftOperators: { list: vi.fn() },
  cashier: { kpis: vi.fn(), encash: vi.fn() },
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

beforeEach(() => {
  for (const group of Object.values(api)) for (const fn of Object.values(group)) fn.mockReset();
  api.shifts.active.mockImplementation((register?: string) => Promise.resolve(register === "inpatient" ? inpatientShift : null));
  api.cashier.kpis.mockResolvedValue({ today: 0 });
  api.shiftSchedules.forDate.mockResolvedValue([]);
  api.shiftOperators.list.mockResolvedValue([operator]);
  api.shifts.open.mockResolvedValue({ id: "s2" });
  api.shifts.verifyActivePin.mockResolvedValue({ ok: true });
  api.cashier.encash.mockResolvedValue({ ok: true, transaction_id: "t", amount_uzs: 1000, destination: "Bank" });
});

function renderPage() {
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <CashierPage />
    </QueryClientProvider>,
  );
}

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

    fireEvent.click(screen.getByRole("button", { name: "Qabulxona" }));
    fireEvent.click(await within(bar()).findByRole("button", { name: "Smenani ochish" }));
    await screen.findByRole("radio", { name: /Aziza Karimova/ });
    fireEvent.change(screen.getByLabelText("PIN kod"), { target: { value: "1234" } });
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Smenani ochish" }));
    await waitFor(() => expect(api.shifts.open).toHaveBeenCalled());
    expect(api.shifts.open.mock.calls[0]?.[1]).toBe("reception");
  }, 20_000);

  it("encashes from the inpatient register with the PIN checked against that register's shift", async () => {
    renderPage();
    fireEvent.click(screen.getByRole("button", { name: "Statsionar" }));
    fireEvent.click(screen.getByRole("button", { name: "Inkasatsiya" }));
    fireEvent.change(screen.getByLabelText("Summa (so'm)"), { target: { value: "1 000" } });
    fireEvent.change(screen.getByLabelText("Navbatchi PIN *"), { target: { value: "4321" } });
    fireEvent.click(screen.getByRole("button", { name: "O'tkazish" }));
    await waitFor(() => expect(api.cashier.encash).toHaveBeenCalled());
    expect(api.shifts.verifyActivePin).toHaveBeenCalledWith("4321", "inpatient");
    expect(api.cashier.encash.mock.calls[0]?.[0]).toMatchObject({ amount_uzs: 1000, register: "inpatient" });
  });
});
