import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createClient, type TulporApiClient } from "../index";
import { LoopbackServer } from "../testing/loopback-server";

const server = new LoopbackServer();
beforeAll(() => server.start());
afterAll(() => server.stop());
beforeEach(() => {
  server.requests.length = 0;
  server.answer = { status: 200, contentType: "application/json", body: "{}" };
});

const api = (): TulporApiClient => createClient({ baseUrl: server.url, getAccessToken: () => "tok" });

interface Case {
  name: string;
  call: (api: TulporApiClient) => Promise<unknown>;
  method: string;
  url: string;
  body?: string;
}

describe("request lines of the catalog, services and doctors groups", () => {
  it.each<Case>([
    { name: "list without parameters", call: (a) => a.catalog.list("services"), method: "GET", url: "/api/v1/catalog/services" },
    {
      name: "list with every parameter empty",
      call: (a) => a.catalog.list("rooms", { page: undefined, pageSize: undefined, q: "", includeArchived: false }),
      method: "GET",
      url: "/api/v1/catalog/rooms",
    },
    {
      name: "list with a null search",
      call: (a) => a.catalog.list("rooms", { q: null, pageSize: 200 }),
      method: "GET",
      url: "/api/v1/catalog/rooms?pageSize=200",
    },
    {
      name: "list with page 0 keeps the zero",
      call: (a) => a.catalog.list("rooms", { page: 0 }),
      method: "GET",
      url: "/api/v1/catalog/rooms?page=0",
    },
    {
      name: "list with search text that needs encoding",
      call: (a) => a.catalog.list("services", { page: 1, pageSize: 200, q: "UZI & qorin #1+o‘" }),
      method: "GET",
      url: "/api/v1/catalog/services?page=1&pageSize=200&q=UZI%20%26%20qorin%20%231%2Bo%E2%80%98",
    },
    {
      name: "list including archived rows",
      call: (a) => a.catalog.list("services", { page: 1, pageSize: 200, includeArchived: true }),
      method: "GET",
      url: "/api/v1/catalog/services?page=1&pageSize=200&includeArchived=true",
    },
    {
      name: "create",
      call: (a) => a.catalog.create("services", { price_uzs: 0, name_i18n: { "uz-Latn": "A" } }),
      method: "POST",
      url: "/api/v1/catalog/services",
      body: '{"price_uzs":0,"name_i18n":{"uz-Latn":"A"}}',
    },
    {
      name: "update with a version",
      call: (a) => a.catalog.update("rooms", "r-1", { floor: 2 }, 3),
      method: "PATCH",
      url: "/api/v1/catalog/rooms/r-1?version=3",
      body: '{"floor":2}',
    },
    {
      name: "update with version 0",
      call: (a) => a.catalog.update("rooms", "r-1", { floor: 2 }, 0),
      method: "PATCH",
      url: "/api/v1/catalog/rooms/r-1",
      body: '{"floor":2}',
    },
    {
      name: "update without a version",
      call: (a) => a.catalog.update("rooms", "r-1", { floor: 2 }),
      method: "PATCH",
      url: "/api/v1/catalog/rooms/r-1",
      body: '{"floor":2}',
    },
    {
      name: "archive with a reason that needs encoding",
      call: (a) => a.catalog.archive("services", "s-1", "eski narx / 50%?"),
      method: "DELETE",
      url: "/api/v1/catalog/services/s-1?reason=eski%20narx%20%2F%2050%25%3F",
    },
    {
      name: "archive without a reason",
      call: (a) => a.catalog.archive("services", "s-1"),
      method: "DELETE",
      url: "/api/v1/catalog/services/s-1",
    },
    { name: "restore", call: (a) => a.catalog.restore("services", "s-1"), method: "POST", url: "/api/v1/catalog/services/s-1/restore" },
    { name: "history", call: (a) => a.catalog.history("lab-tests", "t-9"), method: "GET", url: "/api/v1/catalog/lab-tests/t-9/history" },
    { name: "services without filters", call: (a) => a.services.list(), method: "GET", url: "/api/v1/services" },
    {
      name: "services by category and text",
      call: (a) => a.services.list({ category: "c-1", q: "qon tahlili & EKG" }),
      method: "GET",
      url: "/api/v1/services?category=c-1&q=qon%20tahlili%20%26%20EKG",
    },
    {
      name: "services keep a given empty text, skip a null category",
      call: (a) => a.services.list({ category: null, q: "" }),
      method: "GET",
      url: "/api/v1/services?q=",
    },
    { name: "doctors", call: (a) => a.doctors.list(), method: "GET", url: "/api/v1/doctors" },
    { name: "payroll doctors", call: (a) => a.doctors.payrollList(), method: "GET", url: "/api/v1/doctors/payroll-list" },
  ])("$name", async ({ call, method, url, body }) => {
    await call(api());
    expect(server.last.method).toBe(method);
    expect(server.last.url).toBe(url);
    expect(server.last.body).toBe(body ?? "");
    expect(server.last.headers.authorization).toBe("Bearer tok");
  });

  it("returns nothing for the 204 of archive and restore", async () => {
    server.answer = { status: 204 };
    await expect(api().catalog.archive("services", "s-1", "x")).resolves.toBeUndefined();
    await expect(api().catalog.restore("services", "s-1")).resolves.toBeUndefined();
  });

  it("gives the list page as received", async () => {
    server.answer = { status: 200, contentType: "application/json", body: '{"items":[{"id":"a","version":2}],"total":1}' };
    await expect(api().catalog.list("services")).resolves.toEqual({ items: [{ id: "a", version: 2 }], total: 1 });
  });

  it("raises the server's message for a stale version", async () => {
    server.answer = {
      status: 409,
      contentType: "application/json",
      body: '{"error":{"code":"VERSION_CONFLICT","message":"Yozuv boshqa foydalanuvchi tomonidan o‘zgartirilgan"}}',
    };
    await expect(api().catalog.update("services", "s-1", {}, 1)).rejects.toMatchObject({
      status: 409,
      code: "VERSION_CONFLICT",
      message: "Yozuv boshqa foydalanuvchi tomonidan o‘zgartirilgan",
    });
  });
});
