import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { AuthContext, SIGNED_OUT_STATE } from "../../providers/auth-context";
import { SafePanelDialog } from "./safe-panel-dialog";

const api = vi.hoisted(() => ({ cashier: { safeBalance: vi.fn(), safeEntries: vi.fn() } }));
vi.mock("../../lib/api", () => ({ api }));

const entry = (id: string, refType: string, direction: "in" | "out") => ({
  id,
  ref_id: `ref-${id}`,
  ref_type: refType,
  direction,
  amount_uzs: 100_000,
  reason: `sabab ${id}`,
  created_at: "2026-12-15T09:00:00Z",
  author: null,
});

function renderAs(role: string) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <AuthContext.Provider value={{ ...SIGNED_OUT_STATE, loading: false, role }}>
        <SafePanelDialog register="reception" onClose={vi.fn()} />
      </AuthContext.Provider>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  api.cashier.safeBalance.mockResolvedValue({
    encashed_total_uzs: 300_000,
    manual_deposited_uzs: 100_000,
    total_in_uzs: 400_000,
    withdrawn_from_safe_uzs: 450_000,
    safe_balance_uzs: -50_000,
  });
  api.cashier.safeEntries.mockResolvedValue([entry("a", "manual_deposit", "in"), entry("b", "encashment", "in"), entry("c", "safe_payroll", "out")]);
});

async function rowOf(reason: string) {
  const cell = await screen.findByText(reason);
  return within(cell.closest("tr") as HTMLElement);
}

describe("SafePanelDialog", () => {
  it.each([
    { role: "clinic_owner", editable: true },
    { role: "clinic_admin", editable: true },
    { role: "super_admin", editable: true },
    { role: "cashier", editable: false },
    { role: "receptionist", editable: false },
  ])("$role: edit and delete only on manual deposits ($editable)", async ({ role, editable }) => {
    renderAs(role);
    const manual = await rowOf("sabab a");
    expect(manual.getByRole("button", { name: "Batafsil" })).toBeDefined();
    expect(manual.queryByRole("button", { name: "Tahrirlash" }) !== null).toBe(editable);
    expect(manual.queryByRole("button", { name: "O'chirish" }) !== null).toBe(editable);
    for (const other of ["sabab b", "sabab c"]) {
      const row = await rowOf(other);
      expect(row.queryByRole("button", { name: "Tahrirlash" })).toBeNull();
      expect(row.queryByRole("button", { name: "O'chirish" })).toBeNull();
    }
  });

  it("shows a balance below 0 in the danger colour and the parts of the total in", async () => {
    renderAs("cashier");
    const balance = screen.getByTestId("safe-balance");
    const negative = await within(balance).findByText("-50 000 so‘m");
    expect(negative.className).toContain("text-red-600");
    expect(within(balance).getByText("Inkasatsiya 300 000 + qo'lda 100 000")).toBeDefined();
    expect(screen.getByText("Amaliyotlar (3)")).toBeDefined();
    expect((await rowOf("sabab c")).getByText("−100 000")).toBeDefined();
  });
});
