// What the realtime tests share: the real server started with the demo clinic, clients of the
// official JavaScript library signed in, a second clinic founded through the routes, JSON calls
// and an inbox of events to wait on.
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import assert from "node:assert/strict";

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The run's PostgreSQL cluster, when it has one (TULPOR_TEST_DATABASE_URL, or the file that
// TULPOR_TEST_PG_URL_FILE names: the pg_cluster fixture of CTest); null on SQLite runs.
export function clusterUrl() {
  if (process.env.TULPOR_TEST_DATABASE_URL) return process.env.TULPOR_TEST_DATABASE_URL;
  const file = process.env.TULPOR_TEST_PG_URL_FILE;
  return file ? readFileSync(file, "utf8").trim() : null;
}

// Runs one statement on the cluster's maintenance database.
export function clusterExec(sql) {
  execFileSync("psql", ["-X", "-q", "-v", "ON_ERROR_STOP=1", clusterUrl(), "-c", sql], { stdio: "pipe" });
}

// The URL of database `name` in the cluster.
export function databaseUrl(name) {
  const u = new URL(clusterUrl());
  u.pathname = `/${name}`;
  return u.toString();
}

// Databases this process made; dropped by finish().
const madeDatabases = new Set();

// A new empty database of the cluster for one test server.
export function newDatabase(tag) {
  const name = `tulpor_js_${tag}_${process.pid}_${madeDatabases.size}`.replace(/[^a-z0-9_]/g, "_");
  clusterExec(`CREATE DATABASE ${name}`);
  madeDatabases.add(name);
  return name;
}

export function dropDatabases() {
  for (const name of madeDatabases) {
    try {
      clusterExec(`DROP DATABASE IF EXISTS ${name} WITH (FORCE)`);
    } catch {
      // The cluster is stopping; its folder goes with it.
    }
  }
  madeDatabases.clear();
}

// The server binary on a free port with `dataDir` and the demo clinic; resolves with the process
// and its address once it announces the port. `args` replaces "--demo" (another store, no demo).
// On a run with a PostgreSQL cluster, a server not given --database-url stores in a new database
// of the cluster.
export function startServer(serverBinary, dataDir, env = {}, args = ["--demo"]) {
  const store =
    clusterUrl() && !args.includes("--database-url") ? ["--database-url", databaseUrl(newDatabase("server"))] : [];
  const child = spawn(serverBinary, ["--port", "0", "--data-dir", dataDir, ...store, ...args], {
    stdio: ["ignore", "pipe", "pipe"],
    env: { ...process.env, ...env },
  });
  child.stderr.resume();
  return new Promise((resolve, reject) => {
    let out = "";
    child.on("exit", (code) => reject(new Error(`server exited with ${code}`)));
    child.stdout.on("data", (chunk) => {
      out += chunk;
      const match = /tulpor-server: listening on (http:\/\/[^\s]+)/.exec(out);
      if (match) resolve({ child, url: match[1] });
    });
  });
}

// A session storage in memory for the client; `items` lets a test look inside.
export function memoryStorage() {
  const items = new Map();
  return {
    getItem: (k) => (items.has(k) ? items.get(k) : null),
    setItem: (k, v) => void items.set(k, v),
    removeItem: (k) => void items.delete(k),
    items,
  };
}

// The official client as the repository pins it.
export function clientFactory(repoRoot) {
  const require = createRequire(join(repoRoot, "package.json"));
  const { createClient } = require("@supabase/supabase-js");
  const newClient = (url, realtime = {}) =>
    createClient(url, "tulpor-local-publishable-key", {
      auth: {
        storage: memoryStorage(),
        persistSession: false,
        autoRefreshToken: false,
        detectSessionInUrl: false,
      },
      realtime,
    });
  const signedIn = async (url, email, password, realtime) => {
    const client = newClient(url, realtime);
    const { data, error } = await client.auth.signInWithPassword({ email, password });
    assert.equal(error, null, `sign-in of ${email}`);
    return { client, session: data.session };
  };
  return { newClient, signedIn };
}

// Events of one subscriber, with a way to wait for the next that matches.
export class Inbox {
  constructor(name, boundMs) {
    this.name = name;
    this.boundMs = boundMs;
    this.events = [];
    this.waiters = [];
  }
  push(event) {
    this.events.push(event);
    this.waiters = this.waiters.filter((w) => !(w.match(event) && (w.resolve(event), true)));
  }
  next(match, boundMs = this.boundMs) {
    const seen = this.events.find(match);
    if (seen) return Promise.resolve(seen);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(
        () => reject(new Error(`${this.name}: nothing arrived within ${boundMs} ms`)),
        boundMs,
      );
      this.waiters.push({ match, resolve: (e) => (clearTimeout(timer), resolve(e)) });
    });
  }
  clear() {
    this.events = [];
  }
}

// Subscribes and resolves with the status the client reports first (SUBSCRIBED or an error).
export function subscribe(channel) {
  return new Promise((resolve) => {
    channel.subscribe((status, err) => resolve({ status, err }));
  });
}

export async function api(url, token, method, path, body) {
  const r = await fetch(`${url}${path}`, {
    method,
    headers: { "Content-Type": "application/json", Authorization: `Bearer ${token}` },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await r.text();
  return { status: r.status, body: text ? JSON.parse(text) : null };
}

export async function ok(promise, what) {
  const r = await promise;
  assert.ok(r.status >= 200 && r.status < 300, `${what}: ${r.status} ${JSON.stringify(r.body)}`);
  return r.body;
}

// A second clinic founded through the server's routes; its owner's e-mail and password.
export async function foundClinic(url, email, slug) {
  const password = "correct horse battery";
  const post = (path, body, token) =>
    fetch(`${url}${path}`, {
      method: "POST",
      headers: {
        "Content-Type": "application/json",
        ...(token ? { Authorization: `Bearer ${token}` } : {}),
      },
      body: JSON.stringify(body),
    }).then(async (r) => ({ status: r.status, body: await r.json() }));
  const signup = await post("/auth/v1/signup", { email, password });
  assert.equal(signup.status, 200, JSON.stringify(signup.body));
  const founded = await post(
    "/api/v1/auth/onboarding",
    {
      clinicName: `Beta ${slug}`,
      slug,
      country: "UZ",
      timezone: "Asia/Tashkent",
      defaultLocale: "uz-Latn",
      organizationType: "clinic",
      staffCountBucket: "1-3",
      primaryColor: "#2563EB",
    },
    signup.body.access_token,
  );
  assert.equal(founded.status, 201, JSON.stringify(founded.body));
  return { email, password };
}

// The end of a realtime test: every client disconnected, the server stopped, its data folder
// removed, and the process's exit status from whether the test failed.
export function finish({ clients, child, dataDir, failed }) {
  for (const c of clients) {
    try {
      c.realtime.disconnect();
    } catch {
      // Already closed by the test that used it.
    }
  }
  child.kill("SIGTERM");
  dropDatabases();
  rmSync(dataDir, { recursive: true, force: true });
  process.exit(failed ? 1 : 0);
}
