import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { ReactNode } from "react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { OperatorFormDialog } from "./operator-form-dialog";
import { ScheduleFormDialog } from "./schedule-form-dialog";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({
  shiftOperators: { create: vi.fn(), update: vi.fn() },
  shiftSchedules: { create: vi.fn(), update: vi.fn() },
}));
vi.mock("../../lib/api", () => ({ api }));

function wrap(node: ReactNode) {
  render(<QueryClientProvider client={new QueryClient()}>{node}</QueryClientProvider>);
}
const save = () => screen.getByRole<HTMLButtonElement>("button", { name: "Saqlash" });

beforeEach(() => {
  for (const group of Object.values(api)) for (const fn of Object.values(group)) fn.mockReset().mockResolvedValue(undefined);
});

describe("OperatorFormDialog", () => {
  it("creates with a PIN of at least 4 digits, the cashier role and colour by default, and no empty phone", async () => {
    const onClose = vi.fn();
    wrap(<OperatorFormDialog onClose={onClose} />);
    fireEvent.change(screen.getByLabelText("To‘liq ism"), { target: { value: "A" } });
    fireEvent.change(screen.getByLabelText("PIN kod (4-8 raqam)"), { target: { value: "1234" } });
    expect(save().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("To‘liq ism"), { target: { value: " Ali Valiyev " } });
    fireEvent.change(screen.getByLabelText("PIN kod (4-8 raqam)"), { target: { value: "12x" } });
    expect(save().disabled).toBe(true);
    fireEvent.change(screen.getByLabelText("PIN kod (4-8 raqam)"), { target: { value: "1234x56789" } });
    expect(screen.getByLabelText<HTMLInputElement>("PIN kod (4-8 raqam)").value).toBe("12345678");
    fireEvent.click(save());
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(api.shiftOperators.create).toHaveBeenCalledWith({
      full_name: "Ali Valiyev",
      role: "cashier",
      color: "#2563eb",
      pin: "12345678",
    });
  });

  it("edits name, phone, role and colour and never sends a PIN", async () => {
    const operator = { id: "o1", full_name: "Ali", phone: null, role: "admin", color: "#db2777", is_active: true, sort_order: 0 };
    wrap(<OperatorFormDialog operator={operator} onClose={vi.fn()} />);
    expect(screen.queryByLabelText("PIN kod (4-8 raqam)")).toBeNull();
    fireEvent.change(screen.getByLabelText("Telefon"), { target: { value: "+998 90 123 45 67" } });
    fireEvent.click(screen.getByRole("radio", { name: "#16a34a" }));
    fireEvent.click(save());
    await waitFor(() => expect(api.shiftOperators.update).toHaveBeenCalled());
    expect(api.shiftOperators.update).toHaveBeenCalledWith("o1", {
      full_name: "Ali",
      phone: "+998 90 123 45 67",
      role: "admin",
      color: "#16a34a",
    });
  });
});

describe("ScheduleFormDialog", () => {
  it("keeps toggled days sorted and sends the Uzbek name for ru when the Russian one is empty", async () => {
    wrap(<ScheduleFormDialog onClose={vi.fn()} />);
    for (const day of ["Dush", "Sesh", "Chor", "Pay", "Jum"]) fireEvent.click(screen.getByRole("button", { name: day }));
    expect(save().disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Yak" }));
    fireEvent.click(screen.getByRole("button", { name: "Dush" }));
    fireEvent.change(screen.getByLabelText("Nomi (O‘zbekcha)"), { target: { value: "Tungi" } });
    fireEvent.change(screen.getByLabelText("Boshlanish"), { target: { value: "20:00" } });
    fireEvent.change(screen.getByLabelText("Tugash"), { target: { value: "08:00" } });
    fireEvent.click(save());
    await waitFor(() => expect(api.shiftSchedules.create).toHaveBeenCalled());
    expect(api.shiftSchedules.create).toHaveBeenCalledWith({
      name_i18n: { "uz-Latn": "Tungi", ru: "Tungi" },
      color: "#2563eb",
      start_time: "20:00:00",
      end_time: "08:00:00",
      days_of_week: [1, 7],
    });
  });
});
