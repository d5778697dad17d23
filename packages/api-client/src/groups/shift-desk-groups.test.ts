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
  server.answer = { status: 200, contentType: "application/json", body: "{}" };
});

interface Case {
  name: string;
  call: (api: TulporApiClient) => Promise<unknown>;
  method: string;
  url: string;
  body?: unknown;
}

const CASES: Case[] = [
  { name: "shifts.active", call: (a) => a.shifts.active(), method: "GET", url: "/api/v1/shifts/active" },
  { name: "shifts.recentClosed default", call: (a) => a.shifts.recentClosed(), method: "GET", url: "/api/v1/shifts/recent-closed?limit=5" },
  { name: "shifts.recentClosed 12", call: (a) => a.shifts.recentClosed(12), method: "GET", url: "/api/v1/shifts/recent-closed?limit=12" },
  { name: "shifts.expectedCash", call: (a) => a.shifts.expectedCash("s1"), method: "GET", url: "/api/v1/shifts/s1/expected-cash" },
  {
    name: "shifts.verifyActivePin",
    call: (a) => a.shifts.verifyActivePin("0123"),
    method: "POST",
    url: "/api/v1/shifts/active/verify-pin",
    body: { pin: "0123" },
  },
  {
    name: "shifts.verifyActivePin for the inpatient register",
    call: (a) => a.shifts.verifyActivePin("0123", "inpatient"),
    method: "POST",
    url: "/api/v1/shifts/active/verify-pin",
    body: { pin: "0123", register: "inpatient" },
  },
  { name: "shifts.active inpatient", call: (a) => a.shifts.active("inpatient"), method: "GET", url: "/api/v1/shifts/active?register=inpatient" },
  {
    name: "shifts.open on the inpatient register",
    call: (a) => a.shifts.open({ operator_id: "o1", pin: "1234", opening_cash_uzs: 50000 }, "inpatient"),
    method: "POST",
    url: "/api/v1/shifts/open",
    body: { operator_id: "o1", pin: "1234", opening_cash_uzs: 50000, register: "inpatient" },
  },
  {
    name: "shifts.list encodes the moments",
    call: (a) => a.shifts.list({ from: "2026-12-01T00:00:00+05:00", to: "2026-12-15T23:59:59.000Z" }),
    method: "GET",
    url: "/api/v1/shifts?from=2026-12-01T00%3A00%3A00%2B05%3A00&to=2026-12-15T23%3A59%3A59.000Z",
  },
  {
    name: "shifts.open",
    call: (a) => a.shifts.open({ operator_id: "o1", pin: "1234", schedule_id: "sc1", opening_cash_uzs: 0, opened_via: "pos" }),
    method: "POST",
    url: "/api/v1/shifts/open",
    body: { operator_id: "o1", pin: "1234", schedule_id: "sc1", opening_cash_uzs: 0, opened_via: "pos" },
  },
  {
    name: "shifts.close",
    call: (a) => a.shifts.close("s1", { actual_cash_uzs: 604000, closing_notes: "kam" }),
    method: "PATCH",
    url: "/api/v1/shifts/s1/close",
    body: { actual_cash_uzs: 604000, closing_notes: "kam" },
  },
  { name: "cashier.kpis without a register", call: (a) => a.cashier.kpis(), method: "GET", url: "/api/v1/cashier/kpis" },
  { name: "cashier.kpis inpatient", call: (a) => a.cashier.kpis("inpatient"), method: "GET", url: "/api/v1/cashier/kpis?register=inpatient" },
  { name: "cashier.cashOnHand", call: (a) => a.cashier.cashOnHand("reception"), method: "GET", url: "/api/v1/cashier/cash-on-hand?register=reception" },
  { name: "cashier.safeBalance", call: (a) => a.cashier.safeBalance(), method: "GET", url: "/api/v1/cashier/safe-balance" },
  {
    name: "cashier.cashOnHandEntries",
    call: (a) => a.cashier.cashOnHandEntries("reception"),
    method: "GET",
    url: "/api/v1/cashier/cash-on-hand-entries?register=reception",
  },
  { name: "cashier.safeEntries default", call: (a) => a.cashier.safeEntries(), method: "GET", url: "/api/v1/cashier/safe-entries?limit=200" },
  {
    name: "cashier.safeEntries with a register",
    call: (a) => a.cashier.safeEntries(200, "inpatient"),
    method: "GET",
    url: "/api/v1/cashier/safe-entries?limit=200&register=inpatient",
  },
  {
    name: "cashier.addSafeDeposit",
    call: (a) => a.cashier.addSafeDeposit({ amount_uzs: 500000, reason: "egasidan", register: "reception" }),
    method: "POST",
    url: "/api/v1/cashier/safe-deposit",
    body: { amount_uzs: 500000, reason: "egasidan", register: "reception" },
  },
  {
    name: "cashier.updateSafeDeposit",
    call: (a) => a.cashier.updateSafeDeposit("d1", { amount_uzs: 1000, reason: "tuzatildi" }),
    method: "PATCH",
    url: "/api/v1/cashier/safe-deposit/d1",
    body: { amount_uzs: 1000, reason: "tuzatildi" },
  },
  { name: "cashier.deleteSafeDeposit", call: (a) => a.cashier.deleteSafeDeposit("d1"), method: "DELETE", url: "/api/v1/cashier/safe-deposit/d1" },
  {
    name: "cashier.encash",
    call: (a) => a.cashier.encash({ amount_uzs: 100000, destination: "Seyf", register: "reception" }),
    method: "POST",
    url: "/api/v1/cashier/encash",
    body: { amount_uzs: 100000, destination: "Seyf", register: "reception" },
  },
  { name: "shiftOperators.list", call: (a) => a.shiftOperators.list(), method: "GET", url: "/api/v1/shift-operators" },
  {
    name: "shiftOperators.list archived",
    call: (a) => a.shiftOperators.list(true),
    method: "GET",
    url: "/api/v1/shift-operators?includeArchived=true",
  },
  {
    name: "shiftOperators.create",
    call: (a) => a.shiftOperators.create({ full_name: "Ali", role: "cashier", color: "#2563eb", pin: "1234" }),
    method: "POST",
    url: "/api/v1/shift-operators",
    body: { full_name: "Ali", role: "cashier", color: "#2563eb", pin: "1234" },
  },
  {
    name: "shiftOperators.update",
    call: (a) => a.shiftOperators.update("o1", { full_name: "Vali", role: "admin" }),
    method: "PATCH",
    url: "/api/v1/shift-operators/o1",
    body: { full_name: "Vali", role: "admin" },
  },
  {
    name: "shiftOperators.changePin",
    call: (a) => a.shiftOperators.changePin("o1", "87654321"),
    method: "POST",
    url: "/api/v1/shift-operators/o1/pin",
    body: { pin: "87654321" },
  },
  { name: "shiftOperators.archive", call: (a) => a.shiftOperators.archive("o1"), method: "DELETE", url: "/api/v1/shift-operators/o1" },
  { name: "shiftSchedules.list", call: (a) => a.shiftSchedules.list(), method: "GET", url: "/api/v1/shift-schedules" },
  { name: "shiftSchedules.forDate today", call: (a) => a.shiftSchedules.forDate(), method: "GET", url: "/api/v1/shift-schedules/for-date" },
  {
    name: "shiftSchedules.forDate a day",
    call: (a) => a.shiftSchedules.forDate("2026-12-15"),
    method: "GET",
    url: "/api/v1/shift-schedules/for-date?date=2026-12-15",
  },
  {
    name: "shiftSchedules.create",
    call: (a) =>
      a.shiftSchedules.create({
        name_i18n: { "uz-Latn": "Tungi", ru: "Tungi" },
        start_time: "20:00:00",
        end_time: "08:00:00",
        days_of_week: [1, 7],
      }),
    method: "POST",
    url: "/api/v1/shift-schedules",
    body: { name_i18n: { "uz-Latn": "Tungi", ru: "Tungi" }, start_time: "20:00:00", end_time: "08:00:00", days_of_week: [1, 7] },
  },
  {
    name: "shiftSchedules.update",
    call: (a) => a.shiftSchedules.update("sc1", { color: "#16a34a" }),
    method: "PATCH",
    url: "/api/v1/shift-schedules/sc1",
    body: { color: "#16a34a" },
  },
  { name: "shiftSchedules.archive", call: (a) => a.shiftSchedules.archive("sc1"), method: "DELETE", url: "/api/v1/shift-schedules/sc1" },
  {
    name: "shiftSchedules.assignments",
    call: (a) => a.shiftSchedules.assignments("sc1"),
    method: "GET",
    url: "/api/v1/shift-schedules/sc1/assignments",
  },
  {
    name: "shiftSchedules.addAssignment",
    call: (a) => a.shiftSchedules.addAssignment("sc1", { operator_id: "o1" }),
    method: "POST",
    url: "/api/v1/shift-schedules/sc1/assignments",
    body: { operator_id: "o1" },
  },
  {
    name: "shiftSchedules.removeAssignment",
    call: (a) => a.shiftSchedules.removeAssignment("as1"),
    method: "DELETE",
    url: "/api/v1/shift-schedules/assignments/as1",
  },
  { name: "nurse.listSchedules", call: (a) => a.nurse.listSchedules(), method: "GET", url: "/api/v1/nurse/schedules" },
  {
    name: "nurse.upsertSchedule",
    call: (a) =>
      a.nurse.upsertSchedule({ nurse_id: "n1", floor: 2, day_of_week: 0, start_time: "08:00", end_time: "20:00", is_active: true }),
    method: "POST",
    url: "/api/v1/nurse/schedules",
    body: { nurse_id: "n1", floor: 2, day_of_week: 0, start_time: "08:00", end_time: "20:00", is_active: true },
  },
  {
    name: "nurse.deleteSchedule sends an empty object",
    call: (a) => a.nurse.deleteSchedule("r1"),
    method: "PATCH",
    url: "/api/v1/nurse/schedules/r1/delete",
    body: {},
  },
  { name: "staff.list", call: (a) => a.staff.list(), method: "GET", url: "/api/v1/staff" },
];

describe("shift desk groups", () => {
  it.each(CASES)("$name", async ({ call, method, url, body }) => {
    await call(api);
    expect(server.last.method).toBe(method);
    expect(server.last.url).toBe(url);
    if (body === undefined) expect(server.last.body).toBe("");
    else expect(JSON.parse(server.last.body)).toEqual(body);
  });

  it("gives the active shift's null answer as null", async () => {
    server.answer = { status: 200, contentType: "application/json", body: "null" };
    await expect(api.shifts.active()).resolves.toBeNull();
  });
});
