import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createClient, type TulporApiClient } from "../index";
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

const answer = (body: unknown) => {
  server.answer = { status: 200, contentType: "application/json", body: JSON.stringify(body) };
};

interface Case {
  name: string;
  call: (api: TulporApiClient) => Promise<unknown>;
  reply: unknown;
  method: string;
  url: string;
  body?: unknown;
}

const summary = {
  revenue: 1,
  refunds: 0,
  expenses: 0,
  payroll: 0,
  commission_accrued: 0,
  pharmacy_profit: 0,
  profit: 1,
  pharmacy_debt_window: 0,
  window: { from: "a", to: "b" },
};

// The request lines whose query or body the groups shape: absent filters left out, "all" not sent,
// the delete's body carried, the PIN in every guarded body.
const CASES: Case[] = [
  {
    name: "journal.feed leaves out absent filters and the source 'all'",
    call: (a) => a.journal.feed({ source: "all", search: "", include_void: true, limit: 300, before: null }),
    reply: [],
    method: "GET",
    url: "/api/v1/journal/feed?include_void=true&limit=300",
  },
  {
    name: "journal.feed sends the cursor and an encoded period",
    call: (a) => a.journal.feed({ from: "2026-12-16T00:00:00+05:00", source: "shifts", before: "c1", amount: 5000 }),
    reply: [],
    method: "GET",
    url: "/api/v1/journal/feed?from=2026-12-16T00%3A00%3A00%2B05%3A00&source=shifts&amount=5000&before=c1",
  },
  {
    name: "journal.summary",
    call: (a) => a.journal.summary({ register: "inpatient" }),
    reply: summary,
    method: "GET",
    url: "/api/v1/journal/summary?register=inpatient",
  },
  {
    name: "journal.changePin",
    call: (a) => a.journal.changePin("0000", "482913"),
    reply: { ok: true },
    method: "POST",
    url: "/api/v1/journal/pin/change",
    body: { current_pin: "0000", new_pin: "482913" },
  },
  {
    name: "journal.listNotes encodes the entry in the path",
    call: (a) => a.journal.listNotes("transaction", "t 1"),
    reply: [{ id: "n1", ref_type: "transaction", ref_id: "t 1", note: "x", created_at: "a", updated_at: "a", author: { id: "u", full_name: null } }],
    method: "GET",
    url: "/api/v1/journal/notes/transaction/t%201",
  },
  {
    name: "journal.updateNote sends the text only",
    call: (a) => a.journal.updateNote("n1", "Tuzatildi"),
    reply: { id: "n1" },
    method: "PATCH",
    url: "/api/v1/journal/notes/n1",
    body: { note: "Tuzatildi" },
  },
  {
    name: "journal.voidEntry carries the PIN",
    call: (a) => a.journal.voidEntry("appointment", "a1", "0000"),
    reply: { ok: true },
    method: "POST",
    url: "/api/v1/journal/void",
    body: { source: "appointment", ref_id: "a1", pin: "0000" },
  },
  {
    name: "transactions.editItems carries the PIN and a removed doctor",
    call: (a) =>
      a.transactions.editItems("t1", { items: [{ service_id: "s", quantity: 2, unit_price_uzs: 100 }], pin: "1234", doctor_id: null }),
    reply: {
      ok: true,
      transaction_id: "t1",
      old_amount_uzs: 100,
      new_amount_uzs: 200,
      paid_uzs: 100,
      debt_uzs: 100,
      diff_uzs: 100,
      items_count: 1,
    },
    method: "PATCH",
    url: "/api/v1/transactions/t1/items",
    body: { items: [{ service_id: "s", quantity: 2, unit_price_uzs: 100 }], pin: "1234", doctor_id: null },
  },
  {
    name: "transactions.delete sends its reason and PIN as the body",
    call: (a) => a.transactions.delete("t1", "dublikat", "1234"),
    reply: { ok: true, kind: "transaction", source_id: "t1", trash_id: "b1" },
    method: "DELETE",
    url: "/api/v1/transactions/t1",
    body: { reason: "dublikat", pin: "1234" },
  },
  {
    name: "trash.list with restored entries",
    call: (a) => a.trash.list("transaction", true),
    reply: [],
    method: "GET",
    url: "/api/v1/trash?kind=transaction&include_restored=true",
  },
  {
    name: "audit.activity",
    call: (a) => a.audit.activity({ limit: 300, action: "transaction.edited" }),
    reply: [],
    method: "GET",
    url: "/api/v1/audit/activity?limit=300&action=transaction.edited",
  },
  {
    name: "patients.resetLoginPassword sends only the password",
    call: (a) => a.patients.resetLoginPassword("p1", "Ab3dEf7hJk"),
    reply: { id: "l1" },
    method: "PATCH",
    url: "/api/v1/patients/p1/login/password",
    body: { password: "Ab3dEf7hJk" },
  },
  {
    name: "clinicAppointments.respond without a time",
    call: (a) => a.clinicAppointments.respond("r1", { action: "confirm" }),
    reply: { id: "r1", status: "confirmed" },
    method: "PATCH",
    url: "/api/v1/clinic/appointment-requests/r1/respond",
    body: { action: "confirm" },
  },
];

describe("journal, audit, corrections, timeline and request groups", () => {
  it.each(CASES)("$name", async ({ call, reply, method, url, body }) => {
    answer(reply);
    await call(api);
    expect(server.last.method).toBe(method);
    expect(server.last.url).toBe(url);
    if (body === undefined) expect(server.last.body).toBe("");
    else expect(JSON.parse(server.last.body)).toEqual(body);
  });

  it("rejects an answer of another shape with BAD_ANSWER naming the field", async () => {
    answer({ ...summary, revenue: "12" });
    const failure: unknown = await api.journal.summary().catch((e: unknown) => e);
    expect(failure).toMatchObject({ code: "BAD_ANSWER" });
    expect((failure as Error).message).toContain("revenue");
  });

  it("gives a patient without a login as null and keeps the timeline's extra row fields", async () => {
    answer(null);
    await expect(api.patients.getLogin("p1")).resolves.toBeNull();
    answer({
      patient: null,
      summary: { total_spent_uzs: 0, visits: 1, prescriptions: 0, lab_orders: 0, stays: 0 },
      appointments: [{ id: "a", scheduled_at: "t", service_name_snapshot: null, status: "done", doctor_name: "X" }],
      transactions: [],
      prescriptions: [],
      referrals: [],
      lab_orders: [],
      inpatient_stays: [],
      pharmacy_sales: [],
      clinical_notes: [],
    });
    const timeline = await api.patients.timeline("p1");
    expect(timeline.appointments[0]).toMatchObject({ doctor_name: "X" });
  });
});
