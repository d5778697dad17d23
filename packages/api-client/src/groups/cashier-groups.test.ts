import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createClient, TulporApiError, type TulporApiClient } from "../index";
import { LoopbackServer } from "../testing/loopback-server";

const server = new LoopbackServer();
let api: TulporApiClient;
beforeAll(async () => {
  await server.start();
  api = createClient({ baseUrl: server.url, getAccessToken: () => "tok" });
});
afterAll(() => server.stop());
beforeEach(() => {
  server.requests.length = 0;
});

function answer(body: unknown) {
  server.answer = { status: 200, contentType: "application/json", body: JSON.stringify(body) };
}

interface Case {
  name: string;
  call: (api: TulporApiClient) => Promise<unknown>;
  reply: unknown;
  method: string;
  url: string;
  body?: unknown;
}

const row = { method: "cash", in_uzs: 10, out_uzs: 3, net_uzs: 7 };

// What the cash desk's calls send, and that a well-formed answer passes its check.
const CASES: Case[] = [
  {
    name: "cashier.transactions encodes every filter and the flag as text",
    call: (a) =>
      a.cashier.transactions({ from: "2026-12-16T00:00:00+05:00", include_void: false, amount: 5000, search: "Ali & Vali", register: "inpatient" }),
    reply: [],
    method: "GET",
    url: "/api/v1/cashier/transactions?from=2026-12-16T00%3A00%3A00%2B05%3A00&include_void=false&amount=5000&search=Ali%20%26%20Vali&register=inpatient",
  },
  {
    name: "cashier.cashFlow sends the period",
    call: (a) => a.cashier.cashFlow({ from: "a", to: "b" }),
    reply: [row, { ...row, method: "__transfer__" }],
    method: "GET",
    url: "/api/v1/cashier/cash-flow?from=a&to=b",
  },
  {
    name: "cashier.voidExpense patches with an empty object",
    call: (a) => a.cashier.voidExpense("e/1"),
    reply: { ok: true },
    method: "PATCH",
    url: "/api/v1/cashier/expenses/e%2F1/void",
    body: {},
  },
  {
    name: "transactions.void sends the reason",
    call: (a) => a.transactions.void("t1", "bemor xizmat olmadi"),
    reply: { ok: true, transaction_id: "t1", voided_amount_uzs: 5 },
    method: "PATCH",
    url: "/api/v1/transactions/t1/void",
    body: { reason: "bemor xizmat olmadi" },
  },
  {
    name: "shifts.dayReport leaves out what is not given",
    call: (a) => a.shifts.dayReport({ date: "2026-12-16" }),
    reply: {
      date: "2026-12-16",
      register: "all",
      by_method: [],
      transfers_uzs: 0,
      totals: { revenue_uzs: 0, refund_uzs: 0, expenses_uzs: 0, payroll_uzs: 0, pharmacy_paid_uzs: 0, net_uzs: 0 },
      cash: { opening_uzs: 0, expected_uzs: 0, actual_uzs: 0, difference_uzs: 0, open_shifts_count: 0 },
      shifts: [],
    },
    method: "GET",
    url: "/api/v1/shifts/day-report?date=2026-12-16",
  },
];

describe("cash desk calls", () => {
  it.each(CASES)("$name", async ({ call, reply, method, url, body }) => {
    answer(reply);
    await expect(call(api)).resolves.toEqual(reply);
    expect(server.last.method).toBe(method);
    expect(server.last.url).toBe(url);
    if (body !== undefined) expect(JSON.parse(server.last.body)).toEqual(body);
  });

  it("refuses an answer of another shape instead of showing a wrong figure", async () => {
    answer([{ ...row, in_uzs: "10" }]);
    const error = await api.cashier.cashFlow({ from: "a", to: "b" }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(TulporApiError);
    expect((error as TulporApiError).code).toBe("BAD_ANSWER");
    expect((error as TulporApiError).message).toContain("0.in_uzs");
  });

  it("refuses a fractional amount", async () => {
    answer({ patient_id: "p", balance_uzs: 1.5, deposit_uzs: 0, debt_uzs: 0 });
    await expect(api.cashier.patientBalance("p")).rejects.toMatchObject({ code: "BAD_ANSWER" });
  });
});
