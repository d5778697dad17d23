import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ShiftRecord } from "@tulpor/api-client";
import { render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ShiftHistoryDialog } from "./shift-history-dialog";

const api = vi.hoisted(() => ({ shifts: { list: vi.fn() } }));
vi.mock("../../lib/api", () => ({ api }));

const NBSP = "\u00a0";

function shift(id: string, parts: Partial<ShiftRecord>): ShiftRecord {
  return {
    id,
    opened_at: "2026-12-15T03:00:00.000Z",
    closed_at: "2026-12-15T12:00:00.000Z",
    status: "closed",
    opening_cash_uzs: 100_000,
    expected_cash_uzs: 500_000,
    actual_cash_uzs: 500_000,
    cash_diff_uzs: 0,
    closing_notes: null,
    operator: { id: "o1", full_name: id, role: "cashier" },
    ...parts,
  };
}

beforeEach(() => api.shifts.list.mockReset());

describe("ShiftHistoryDialog", () => {
  it("shows a shift's opening difference beside its cash difference, only when it is not 0", async () => {
    api.shifts.list.mockResolvedValue([
      shift("short-open", { cash_diff_uzs: -2_000, opening_diff_uzs: -15_000 }),
      shift("over-open", { cash_diff_uzs: 0, opening_diff_uzs: 5_000 }),
      shift("even-open", { cash_diff_uzs: 3_000, opening_diff_uzs: 0 }),
      shift("older", { opening_diff_uzs: null }),
      shift("still-open", { status: "open", closed_at: null, cash_diff_uzs: null, opening_diff_uzs: 7_000 }),
    ]);
    render(
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <ShiftHistoryDialog onClose={vi.fn()} onReport={vi.fn()} />
      </QueryClientProvider>,
    );
    const rowOf = async (name: string) => (await screen.findByRole("cell", { name })).closest("tr") as HTMLElement;
    const cells = async (name: string) => {
      const row = await rowOf(name);
      const diffCell = within(row).getAllByRole("cell")[4] as HTMLElement;
      return {
        text: diffCell.textContent,
        opening: within(diffCell).queryByTestId("opening-diff")?.textContent ?? null,
      };
    };
    expect(await cells("short-open")).toEqual({
      text: `-2${NBSP}000 so‘mOchilish farqi: -15${NBSP}000 so‘m`,
      opening: `Ochilish farqi: -15${NBSP}000 so‘m`,
    });
    expect((await cells("over-open")).opening).toBe(`Ochilish farqi: +5${NBSP}000 so‘m`);
    expect(await cells("even-open")).toEqual({ text: `+3${NBSP}000 so‘m`, opening: null });
    expect((await cells("older")).opening).toBeNull();
    expect(await cells("still-open")).toEqual({
      text: `—Ochilish farqi: +7${NBSP}000 so‘m`,
      opening: `Ochilish farqi: +7${NBSP}000 so‘m`,
    });
  }, 20_000);
});
