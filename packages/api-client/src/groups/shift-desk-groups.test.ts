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

// What the client sends beyond the path: bodies it shapes and queries it encodes or leaves out.
// That every operation's method and path is a route of the server: ../server-routes.test.ts.
const CASES: Case[] = [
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
  { name: "shifts.active inpatient", call: (a) => a.shifts.active("inpatient"), method: "GET", url: "/api/v1/shifts/active?register=inpatient" },
  { name: "shiftSchedules.forDate today", call: (a) => a.shiftSchedules.forDate(), method: "GET", url: "/api/v1/shift-schedules/for-date" },
  {
    name: "nurse.deleteSchedule sends an empty object",
    call: (a) => a.nurse.deleteSchedule("r1"),
    method: "PATCH",
    url: "/api/v1/nurse/schedules/r1/delete",
    body: {},
  },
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
