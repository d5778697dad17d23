import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { ReferralRow } from "@tulpor/api-client";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ReferralsInbox } from "./referrals-inbox";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const api = vi.hoisted(() => ({ referrals: { list: vi.fn(), receive: vi.fn() } }));
vi.mock("../../../lib/api", () => ({ api }));

function referral(n: number, overrides: Partial<ReferralRow> = {}): ReferralRow {
  return {
    id: `r${n}`,
    patient_id: `p${n}`,
    referral_kind: "service",
    urgency: "routine",
    status: "pending",
    clinical_indication: null,
    created_at: "2026-12-15T09:00:00Z",
    patient: { id: `p${n}`, full_name: `Bemor ${n}`, phone: null },
    doctor: { id: "d1", full_name: "Dilnoza Rahimova" },
    service: { id: "s1", name: "Konsultatsiya", price_uzs: 80_000 },
    diagnostic: null,
    lab: null,
    ...overrides,
  };
}

function renderInbox() {
  const onReceive = vi.fn<(row: ReferralRow) => void>();
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = render(
    <QueryClientProvider client={client}>
      <ReferralsInbox onReceive={onReceive} />
    </QueryClientProvider>,
  );
  return { onReceive, view };
}

const rows = () => screen.queryAllByTestId("referral-row");

beforeEach(() => {
  api.referrals.list.mockReset();
  api.referrals.receive.mockReset();
  vi.mocked(toast.error).mockClear();
  vi.mocked(toast.success).mockClear();
});

describe("ReferralsInbox", () => {
  it("shows nothing while no referral is pending", async () => {
    api.referrals.list.mockResolvedValue([]);
    const { view } = renderInbox();
    await waitFor(() => expect(api.referrals.list).toHaveBeenCalledWith({ status: "pending" }));
    await act(() => Promise.resolve());
    expect(view.container.innerHTML).toBe("");
  });

  it("shows the first 8 of 10 pending referrals under the title with the count", async () => {
    api.referrals.list.mockResolvedValue(Array.from({ length: 10 }, (_, i) => referral(i + 1)));
    renderInbox();
    await waitFor(() => expect(rows()).toHaveLength(8));
    expect(screen.getByRole("heading").textContent).toBe("Shifokorlardan yo‘llanmalar10");
    expect(rows().map((row) => within(row).getByText(/^Bemor/).textContent)).toEqual(
      Array.from({ length: 8 }, (_, i) => `Bemor ${i + 1}`),
    );
  });

  it.each([
    {
      name: "an examination names the examination",
      row: referral(1, { referral_kind: "diagnostic", diagnostic: { id: "x", name: "UZI", price_uzs: 1 }, lab: { id: "l", name: "Qon", price_uzs: 1 } }),
      mark: "examination",
      target: "UZI • Dilnoza Rahimova",
    },
    {
      name: "a lab test names the test before the service",
      row: referral(1, { referral_kind: "lab", lab: { id: "l", name: "Qon tahlili", price_uzs: 1 } }),
      mark: "laboratory",
      target: "Qon tahlili • Dilnoza Rahimova",
    },
    { name: "a service names the service", row: referral(1), mark: "stethoscope", target: "Konsultatsiya • Dilnoza Rahimova" },
    {
      name: "a ward bed without a target names the kind",
      row: referral(1, { referral_kind: "inpatient", service: null }),
      mark: "bed",
      target: "inpatient • Dilnoza Rahimova",
    },
    {
      name: "other, without patient and doctor, shows dashes",
      row: referral(1, { referral_kind: "other", service: null, patient: null, doctor: null }),
      mark: "stethoscope",
      target: "other • —",
    },
  ])("row: $name", async ({ row, mark, target }) => {
    api.referrals.list.mockResolvedValue([row]);
    renderInbox();
    const shown = await screen.findByTestId("referral-row");
    expect(shown.querySelector("[data-mark]")?.getAttribute("data-mark")).toBe(mark);
    expect(within(shown).getByText(target)).toBeDefined();
    expect(within(shown).getByText(row.patient?.full_name ?? "—")).toBeDefined();
  });

  it.each([
    { urgency: "routine", badge: null },
    { urgency: "urgent", badge: "urgent" },
    { urgency: "stat", badge: "stat" },
  ] as const)("urgency $urgency shows badge $badge", async ({ urgency, badge }) => {
    api.referrals.list.mockResolvedValue([referral(1, { urgency })]);
    renderInbox();
    const shown = await screen.findByTestId("referral-row");
    const badgeElement = shown.querySelector(".bg-red-600");
    expect(badgeElement?.textContent ?? null).toBe(badge);
  });

  it("“Chek” receives the referral, hands the row to the desk, toasts and reads the inbox again", async () => {
    const second = referral(2);
    api.referrals.list.mockResolvedValueOnce([referral(1), second]).mockResolvedValue([referral(1)]);
    api.referrals.receive.mockResolvedValue(undefined);
    const { onReceive } = renderInbox();
    await waitFor(() => expect(rows()).toHaveLength(2));

    fireEvent.click(within(rows()[1] as HTMLElement).getByRole("button", { name: "Chek" }));
    await waitFor(() => expect(onReceive).toHaveBeenCalledExactlyOnceWith(second));
    expect(api.referrals.receive).toHaveBeenCalledWith("r2");
    expect(toast.success).toHaveBeenCalledWith("Bemor qabulga yo‘naltirildi");
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(api.referrals.list).toHaveBeenCalledTimes(2);
  });

  it("a refused receive keeps the row and hands nothing to the desk", async () => {
    api.referrals.list.mockResolvedValue([referral(1)]);
    api.referrals.receive.mockRejectedValue(new Error("Yo‘llanma allaqachon qabul qilingan"));
    const { onReceive } = renderInbox();
    fireEvent.click(await screen.findByRole("button", { name: "Chek" }));
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith("Yo‘llanma allaqachon qabul qilingan"));
    expect(onReceive).not.toHaveBeenCalled();
    expect(toast.success).not.toHaveBeenCalled();
    expect(rows()).toHaveLength(1);
  });
});

describe("ReferralsInbox polling", () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it("reads the pending referrals again every 30 seconds and appears when one arrives", async () => {
    vi.useFakeTimers();
    api.referrals.list.mockResolvedValueOnce([]).mockResolvedValue([referral(1)]);
    renderInbox();
    const pass = (ms: number) =>
      act(async () => {
        await vi.advanceTimersByTimeAsync(ms);
      });
    await pass(0);
    expect(rows()).toHaveLength(0);
    await pass(29_000);
    expect(api.referrals.list).toHaveBeenCalledTimes(1);
    await pass(1_000);
    expect(api.referrals.list).toHaveBeenCalledTimes(2);
    // The cache tells its readers on the next tick.
    await pass(10);
    expect(rows()).toHaveLength(1);
  });
});
