import { readdirSync, readFileSync, statSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { createClient, type TulporApiClient } from "./index";
import { LoopbackServer } from "./testing/loopback-server";
import serverRoutes from "./testing/server-routes.json";

// Every request the client and the interface make goes to a route the server has. The server's
// list is `tulpor-server routes`, kept in testing/server-routes.json; the server's unit test
// server.unit.RouteList.TheInterfacesCopyIsCurrent fails when the file and the router differ.

interface ServerRoute {
  method: string;
  path: string;
}

const routes: ServerRoute[] = serverRoutes;

/** The server route a request line reaches: ":name" segments take any non-empty segment. */
function routeOf(method: string, url: string): ServerRoute | undefined {
  const path = url.split("?")[0] ?? "";
  const parts = path.split("/");
  return routes.find((r) => {
    const pattern = r.path.split("/");
    return (
      r.method === method &&
      pattern.length === parts.length &&
      pattern.every((segment, i) => (segment.startsWith(":") ? (parts[i] ?? "") !== "" : segment === parts[i]))
    );
  });
}

/** Every operation of every group of the client, as "group.operation". */
function operations(api: TulporApiClient): { name: string; run: () => Promise<unknown> }[] {
  const out: { name: string; run: () => Promise<unknown> }[] = [];
  for (const [groupName, group] of Object.entries(api)) {
    if (typeof group !== "object" || group === null) continue;
    for (const [name, operation] of Object.entries(group as Record<string, unknown>)) {
      if (typeof operation !== "function") continue;
      // Every argument a text: ids and kinds fill the path's segments; bodies and options are
      // not read for the path. An operation that needs more gets an entry in ARGUMENTS.
      const args = ARGUMENTS[`${groupName}.${name}`] ?? ["x-1", "x-2", "x-3"];
      out.push({
        name: `${groupName}.${name}`,
        run: () => (operation as (...a: unknown[]) => Promise<unknown>)(...args),
      });
    }
  }
  return out;
}

/** Arguments of operations that read into an object argument to build their path. */
const ARGUMENTS: Record<string, unknown[]> = {
  "shifts.list": [{ from: "2026-12-01T00:00:00+05:00", to: "2026-12-15T23:59:59.000Z" }],
};

const server = new LoopbackServer();
beforeAll(() => server.start());
afterAll(() => server.stop());

describe("the client's routes are the server's", () => {
  const api = createClient({ baseUrl: "http://placeholder", getAccessToken: () => "tok" });
  const all = operations(api);

  it("finds the client's operations", () => {
    expect(all.length).toBeGreaterThan(50);
  });

  it.each(all.map((o) => [o.name]))("%s", async (name) => {
    const live = createClient({ baseUrl: server.url, getAccessToken: () => "tok" });
    const operation = operations(live).find((o) => o.name === name);
    server.requests.length = 0;
    server.answer = { status: 200, contentType: "application/json", body: "{}" };
    // "{}" is not every operation's answer shape; only the request line matters here.
    await operation?.run().catch(() => undefined);
    expect(server.requests.length, "one request").toBe(1);
    const { method, url } = server.last;
    expect(routeOf(method, url), `${method} ${url}`).toBeDefined();
  });
});

// The interface's own calls of the client's request methods with a literal path.
function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((entry) => {
    const path = join(dir, entry);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(entry) && !/\.test\.tsx?$/.test(entry) ? [path] : [];
  });
}

describe("the interface's direct calls are the server's routes", () => {
  const appSource = join(dirname(fileURLToPath(import.meta.url)), "../../../app/src");
  const calls = sourceFiles(appSource).flatMap((file) =>
    [...readFileSync(file, "utf8").matchAll(/\.(get|post|patch|put|delete)(?:<[^>(]*>)?\(\s*["'`](\/api\/v1\/[^"'`$]*)["'`]/g)].map(
      (m) => ({ file: file.slice(appSource.length + 1), method: (m[1] ?? "").toUpperCase(), path: m[2] ?? "" }),
    ),
  );

  it("finds them", () => {
    expect(calls.length).toBeGreaterThan(0);
  });

  it.each(calls)("$method $path ($file)", ({ method, path }) => {
    expect(routeOf(method, path), `${method} ${path}`).toBeDefined();
  });
});
