import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ShiftBar } from "./shift-bar";

const api = vi.hoisted(() => ({ shifts: { active: vi.fn() }, cashier: { kpis: vi.fn() } }));
vi.mock("../../lib/api", () => ({ api }));

function renderBar() {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={client}>
      <ShiftBar />
    </QueryClientProvider>,
  );
  return screen.getByTestId("shift-bar");
}

beforeEach(() => {
  api.shifts.active.mockReset();
  api.cashier.kpis.mockReset();
});

describe("ShiftBar", () => {
  it("shows the loading text until the active shift is read", () => {
    api.shifts.active.mockReturnValue(new Promise(() => undefined));
    api.cashier.kpis.mockReturnValue(new Promise(() => undefined));
    expect(renderBar().textContent).toContain("Yuklanmoqda…");
    expect(screen.queryByRole("button", { name: /Smenani ochish/ })).toBeNull();
  });

  it("with no open shift offers the history and opening only", async () => {
    api.shifts.active.mockResolvedValue(null);
    api.cashier.kpis.mockResolvedValue({ today: 0 });
    renderBar();
    await screen.findByText("Smena yopiq");
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["Smenalar tarixi", "Smenani ochish"]);
  });

  it.each([
    { opening: 150_000, shown: "(boshl.: 150\u00a0000 so‘m)" },
    { opening: 0, shown: null },
    { opening: null, shown: null },
  ])("an open shift with opening cash $opening", async ({ opening, shown }) => {
    const openedAt = new Date(Date.now() - (2 * 60 + 35) * 60_000 - 20_000).toISOString();
    api.shifts.active.mockResolvedValue({
      id: "s1",
      opened_at: openedAt,
      operator: { id: "o1", full_name: "Aziza Karimova", role: "cashier" },
      opening_cash_uzs: opening,
    });
    api.cashier.kpis.mockResolvedValue({ today: 1_250_000 });
    const bar = renderBar();
    await screen.findByText("Smena ochiq");
    expect(screen.getByTestId("shift-operator").textContent).toBe("Aziza Karimova");
    expect(bar.textContent).toContain("2s 35d");
    await screen.findByText("Kassa: 1 250 000 so‘m");
    expect(screen.queryByText(/boshl\./)?.textContent ?? null).toBe(shown);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual([
      "Smenalar tarixi",
      "X-hisobot",
      "Smenani yopish",
    ]);
    expect(screen.getByRole("button", { name: "X-hisobot" }).getAttribute("title")).toBe(
      "Smenani yopmasdan joriy holat hisoboti",
    );
  });
});
