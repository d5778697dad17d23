import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import { CloseShiftDialog } from "./close-shift-dialog";
import { EncashDialog } from "./encash-dialog";
import { OpenShiftDialog } from "./open-shift-dialog";
import { SafeDepositDialog } from "./safe-deposit-dialog";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({
  shifts: { expectedCash: vi.fn(), close: vi.fn(), open: vi.fn(), verifyActivePin: vi.fn() },
  shiftSchedules: { forDate: vi.fn() },
  shiftOperators: { list: vi.fn() },
  cashier: { encash: vi.fn(), addSafeDeposit: vi.fn(), updateSafeDeposit: vi.fn() },
}));
vi.mock("../../lib/api", () => ({ api }));

const operator = { id: "o1", full_name: "aziza karimova", role: "cashier", color: null, is_active: true, sort_order: 0 };
const shift = { id: "s1", opened_at: "2026-12-15T08:00:00Z", operator: null, opening_cash_uzs: 0 };
const entry = {
  id: "e1",
  ref_type: "manual_deposit",
  ref_id: "d1",
  direction: "in" as const,
  amount_uzs: 300_000,
  reason: "Egasidan",
  created_at: "2026-12-15T09:00:00Z",
  author: null,
  editable: true,
};

function wrap(node: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{node}</QueryClientProvider>);
}

const button = (name: string) => screen.getByRole<HTMLButtonElement>("button", { name });

interface FieldCase {
  name: string;
  open: () => Promise<void>;
  /** The money field: its label, or a banknote of the counter. */
  field: () => HTMLInputElement;
  submit: string;
  /** The calls that must not happen while the field is refused. */
  sent: () => Mock[];
}

const CASES: FieldCase[] = [
  {
    name: "opening cash",
    open: async () => {
      wrap(<OpenShiftDialog register="reception" onClose={vi.fn()} />);
      await screen.findByRole("radio", { name: /aziza karimova/ });
      fireEvent.change(screen.getByLabelText("PIN kod"), { target: { value: "1234" } });
    },
    field: () => screen.getByLabelText<HTMLInputElement>("Ochilish kassasi (so‘m)"),
    submit: "Smenani ochish",
    sent: () => [api.shifts.open],
  },
  {
    name: "counted cash",
    open: async () => {
      wrap(<CloseShiftDialog shift={shift} onClose={vi.fn()} onClosed={vi.fn()} />);
      await screen.findByDisplayValue("0");
      fireEvent.change(screen.getByPlaceholderText("Masalan: kichik chegirma"), { target: { value: "sanab chiqildi" } });
    },
    field: () => screen.getByLabelText<HTMLInputElement>("Sizdagi naqd pul (so'm)"),
    submit: "Yopish",
    sent: () => [api.shifts.close],
  },
  {
    name: "a banknote count",
    open: async () => {
      wrap(<CloseShiftDialog shift={shift} onClose={vi.fn()} onClosed={vi.fn()} />);
      await screen.findByDisplayValue("0");
      fireEvent.click(screen.getByRole("tab", { name: "Kupura bo'yicha sanash" }));
    },
    field: () => within(screen.getByTestId("denomination-counter")).getByLabelText<HTMLInputElement>("200 000"),
    submit: "Yopish",
    sent: () => [api.shifts.close],
  },
  {
    name: "encashment amount",
    open: () => {
      wrap(<EncashDialog register="reception" onClose={vi.fn()} />);
      fireEvent.change(screen.getByLabelText("Navbatchi PIN *"), { target: { value: "1234" } });
      return Promise.resolve();
    },
    field: () => screen.getByLabelText<HTMLInputElement>("Summa (so'm)"),
    submit: "O'tkazish",
    sent: () => [api.shifts.verifyActivePin, api.cashier.encash],
  },
  {
    name: "safe deposit",
    open: () => {
      wrap(<SafeDepositDialog register="reception" onClose={vi.fn()} />);
      fireEvent.change(screen.getByLabelText("Sabab (majburiy, kamida 3 belgi)"), { target: { value: "Egasidan" } });
      return Promise.resolve();
    },
    field: () => screen.getByLabelText<HTMLInputElement>("Summa (so'm)"),
    submit: "Qo'shish",
    sent: () => [api.cashier.addSafeDeposit],
  },
  {
    name: "safe deposit edit",
    open: () => {
      wrap(<SafeDepositDialog register="reception" entry={entry} onClose={vi.fn()} />);
      return Promise.resolve();
    },
    field: () => screen.getByLabelText<HTMLInputElement>("Summa (so'm)"),
    submit: "Saqlash",
    sent: () => [api.cashier.updateSafeDeposit],
  },
];

const REFUSED: [string, string][] = [
  ["abc", "Summani raqamlarda kiriting, masalan 20 000"],
  ["12.5", "Summa butun so‘mda bo‘lishi kerak"],
  ["-5", "Summa manfiy bo‘lishi mumkin emas"],
];

beforeEach(() => {
  for (const group of Object.values(api)) for (const fn of Object.values(group)) fn.mockReset();
  api.shiftSchedules.forDate.mockResolvedValue([]);
  api.shiftOperators.list.mockResolvedValue([operator]);
  api.shifts.expectedCash.mockResolvedValue({
    shift_id: "s1",
    opening_cash_uzs: 0,
    opening_diff_uzs: 0,
    cash_in_uzs: 0,
    card_in_uzs: 0,
    electronic_in_uzs: 0,
    expected_cash_uzs: 0,
    opened_at: shift.opened_at,
    closed_at: null,
  });
});

describe("money fields of the shift and cash dialogs", () => {
  describe.each(CASES)("$name", ({ open, field, submit, sent }) => {
    it.each(REFUSED)("%s is refused at the field, blocks the action and sends nothing", async (typed, message) => {
      await open();
      fireEvent.change(field(), { target: { value: typed } });
      const input = field();
      expect(input.getAttribute("aria-invalid")).toBe("true");
      const described = document.getElementById(input.getAttribute("aria-describedby") ?? "");
      expect(described?.textContent).toBe(message);
      expect(button(submit).disabled).toBe(true);
      fireEvent.click(button(submit));
      await Promise.resolve();
      for (const call of sent()) expect(call).not.toHaveBeenCalled();
      // The text stays as typed, to be corrected.
      expect(input.value).toBe(typed);
    });
  });

  it.each<[string, string, number]>([
    ["grouped by spaces", "1 250 000", 1_250_000],
    ["grouped by dots", "1.250.000", 1_250_000],
    ["empty", "", 0],
  ])("the opening cash %s is read and sent as a whole number", async (_name, typed, sentAmount) => {
    api.shifts.open.mockResolvedValue({ id: "s9" });
    await CASES[0]?.open();
    fireEvent.change(screen.getByLabelText("Ochilish kassasi (so‘m)"), { target: { value: typed } });
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(button("Smenani ochish"));
    await waitFor(() => expect(api.shifts.open).toHaveBeenCalled());
    expect(api.shifts.open.mock.calls[0]?.[0]).toMatchObject({ opening_cash_uzs: sentAmount });
  });
});
