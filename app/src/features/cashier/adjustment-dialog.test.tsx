import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { AdjustmentDialog, adjustmentAmount } from "./adjustment-dialog";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({ shifts: { verifyActivePin: vi.fn() }, cashier: { adjustment: vi.fn() }, patients: { list: vi.fn() } }));
vi.mock("../../lib/api", () => ({ api }));

describe("AdjustmentDialog", () => {
  it.each([
    ["50 000", "minus", -50_000],
    ["50000", "plus", 50_000],
    ["-7", "plus", 0],
    ["abc", "minus", -0],
  ] as const)("%j with %s sends %i", (text, direction, amount) => {
    expect(adjustmentAmount(text, direction)).toBe(amount);
  });

  it("needs a reason of 10 characters and sends a minus correction negated, after the PIN", async () => {
    api.shifts.verifyActivePin.mockResolvedValue({ ok: true });
    api.cashier.adjustment.mockResolvedValue({ ok: true, transaction_id: "a1", amount_uzs: -50_000, type: "cash_correction" });
    render(
      <QueryClientProvider client={new QueryClient()}>
        <AdjustmentDialog register="reception" onClose={() => undefined} />
      </QueryClientProvider>,
    );
    const save = () => screen.getByRole("button", { name: "Saqlash" });
    fireEvent.change(screen.getByLabelText("Yo'nalish"), { target: { value: "minus" } });
    fireEvent.change(screen.getByLabelText("Summa (so'm)"), { target: { value: "50000" } });
    fireEvent.change(screen.getByLabelText("Navbatchi PIN *"), { target: { value: "1234" } });
    fireEvent.change(screen.getByLabelText(/Sabab \(majburiy/), { target: { value: "123456789" } });
    expect(screen.getByText("9 / 10 (min)")).toBeDefined();
    expect(save().hasAttribute("disabled")).toBe(true);
    fireEvent.change(screen.getByLabelText(/Sabab \(majburiy/), { target: { value: "1234567890" } });
    fireEvent.click(save());
    await waitFor(() => expect(api.cashier.adjustment).toHaveBeenCalled());
    expect(api.cashier.adjustment.mock.calls[0]?.[0]).toMatchObject({ type: "cash_correction", amount_uzs: -50_000, reason: "1234567890" });
  });

  it("asks for a patient before a patient balance correction can be saved", () => {
    render(
      <QueryClientProvider client={new QueryClient()}>
        <AdjustmentDialog register="reception" onClose={() => undefined} />
      </QueryClientProvider>,
    );
    fireEvent.change(screen.getByLabelText("Tuzatish turi"), { target: { value: "patient_balance_correction" } });
    fireEvent.change(screen.getByLabelText("Summa (so'm)"), { target: { value: "50000" } });
    fireEvent.change(screen.getByLabelText(/Sabab \(majburiy/), { target: { value: "deposit fix here" } });
    fireEvent.change(screen.getByLabelText("Navbatchi PIN *"), { target: { value: "1234" } });
    expect(screen.getByText("Bemor *")).toBeDefined();
    expect(screen.getByRole("button", { name: "Saqlash" }).hasAttribute("disabled")).toBe(true);
  });
});
