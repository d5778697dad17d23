// Realtime across server instances on one PostgreSQL database, through the official JavaScript
// client against the real binary: two instances share the database (and the data folder, where
// the token secret is); subscribers connected to instance B receive the changes made through
// instance A — a checkout's transaction and queue rows, a queue entry called — within a bounded
// wait, while a subscriber of another clinic on B receives none of them (judged by a marker of its
// own clinic that must arrive after them). The same work on an SQLite server gives records of the
// same shape: for each table and kind, the same columns with the same types, and the same fields
// in `new` and `old` with values of the same JSON types.
//
//   node --experimental-websocket realtime_instances.mjs <path of tulpor-server> <repository root>
// The PostgreSQL cluster: TULPOR_TEST_DATABASE_URL, or the file TULPOR_TEST_PG_URL_FILE names.
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";
import {
  Inbox,
  api,
  clientFactory,
  clusterUrl,
  databaseUrl,
  dropDatabases,
  foundClinic,
  newDatabase,
  ok,
  startServer,
  subscribe,
} from "./realtime_harness.mjs";

const [serverBinary, repoRoot] = process.argv.slice(2);
const { signedIn } = clientFactory(repoRoot);
const CEILING_MS = 15000; // a generous ceiling for an event that must arrive

assert.ok(clusterUrl(), "no PostgreSQL cluster: TULPOR_TEST_PG_URL_FILE names none");

// Shape of a value: its JSON type.
const kind = (v) => (v === null ? "null" : Array.isArray(v) ? "array" : typeof v);
const shape = (row) =>
  row && Object.keys(row).length ? Object.fromEntries(Object.keys(row).sort().map((k) => [k, kind(row[k])])) : {};

// One run of the scenario. `instances`: [A, B] (the same server twice on SQLite). Returns, per
// "table KIND", the shape of the first such event the clinic's subscriber on B received.
async function scenario({ a, b, accounts, label }) {
  const account = (role) => accounts.find((x) => x.role === role && x.email);
  const desk = await signedIn(a, account("receptionist").email, account("receptionist").password);
  const watcher = await signedIn(b, account("clinic_admin").email, account("clinic_admin").password);
  const owner = await foundClinic(a, `beta-${label}@example.uz`, `beta-${label}`);
  const beta = await signedIn(a, owner.email, owner.password);
  const betaWatcher = await signedIn(b, owner.email, owner.password);
  const clients = [desk.client, watcher.client, beta.client, betaWatcher.client];
  try {
    const clinicA = watcher.session.user.app_metadata.clinic_id;
    const call = (session, method, path, body) => ok(api(a, session.access_token, method, path, body), `${label}: ${method} ${path}`);

    const listen = (name, client) => {
      const inbox = new Inbox(`${label} ${name}`, CEILING_MS);
      const channel = client.channel(`instances-${name}`);
      for (const table of ["queues", "transactions"])
        channel.on("postgres_changes", { event: "*", schema: "public", table }, (p) => inbox.push(p));
      return { channel, inbox };
    };
    const subA = listen("clinic", watcher.client);
    const subB = listen("other-clinic", betaWatcher.client);
    for (const s of [subA, subB]) assert.equal((await subscribe(s.channel)).status, "SUBSCRIBED", `${label}: subscribe`);

    // Through instance A: a checkout that puts the patient in the queue, then the entry called.
    const operators = await call(desk.session, "GET", "/api/v1/shift-operators");
    const deskEntry = accounts.find((x) => typeof x.operator === "string");
    const operator = operators.find((o) => o.full_name === deskEntry.operator);
    await call(desk.session, "POST", "/api/v1/shifts/open", { operator_id: operator.id, pin: deskEntry.pin });
    const [doctor] = await call(desk.session, "GET", "/api/v1/doctors");
    const service = (await call(desk.session, "GET", "/api/v1/services")).find((x) => x.price_uzs > 0);
    const paid = await call(desk.session, "POST", "/api/v1/reception/checkout", {
      patient: { last_name: "Nusxa", first_name: "Bemor" },
      doctor_id: doctor.id,
      items: [{ service_id: service.id, quantity: 1, unit_price_uzs: service.price_uzs, discount_uzs: 0 }],
      payment_method: "cash",
      paid_amount_uzs: service.price_uzs,
      debt_uzs: 0,
      add_to_queue: true,
    });
    const money = await subA.inbox.next((p) => p.table === "transactions" && p.new.id === paid.transaction_id);
    assert.equal(money.eventType, "INSERT");
    assert.equal(money.new.clinic_id, clinicA);
    const queued = await subA.inbox.next((p) => p.table === "queues" && p.eventType === "INSERT");
    await call(desk.session, "PATCH", `/api/v1/queues/${queued.new.id}/call`, {});
    const called = await subA.inbox.next((p) => p.table === "queues" && p.eventType === "UPDATE" && p.new.id === queued.new.id);
    assert.equal(called.new.status, "called");
    assert.equal(called.old.status, "waiting");

    // The other clinic's subscriber on B: only its own marker, made through A after all of that.
    const patientB = await call(beta.session, "POST", "/api/v1/patients", { full_name: "Belgi Bemor" });
    const markerB = (await call(beta.session, "POST", "/api/v1/queues", { patient_id: patientB.id })).id;
    await subB.inbox.next((p) => p.new?.id === markerB);
    assert.deepEqual(
      subB.inbox.events.filter((p) => p.new?.id !== markerB),
      [],
      `${label}: another clinic receives nothing of this clinic`,
    );

    const shapes = {};
    for (const p of [money, queued, called]) {
      shapes[`${p.table} ${p.eventType}`] = { new: shape(p.new), old: shape(p.old) };
    }
    return shapes;
  } finally {
    for (const c of clients) c.realtime.disconnect();
  }
}

const stop = (child) =>
  new Promise((resolve) => {
    if (child.exitCode !== null) return resolve();
    child.on("exit", resolve);
    child.kill("SIGTERM");
  });

const root = mkdtempSync(join(tmpdir(), "tulpor-js-realtime-instances-"));
const children = [];
let failed = false;
try {
  // SQLite: one server is both instances.
  const sqliteDir = join(root, "sqlite");
  const one = await startServer(serverBinary, sqliteDir, {}, [
    "--database-url",
    `sqlite:${join(sqliteDir, "tulpor.db")}`,
    "--demo",
  ]);
  children.push(one.child);
  const sqliteAccounts = JSON.parse(readFileSync(join(sqliteDir, "demo-accounts.json"), "utf8"));
  const onSqlite = await scenario({ a: one.url, b: one.url, accounts: sqliteAccounts, label: "sqlite" });
  console.log("realtime instances: the SQLite run is done");

  // PostgreSQL: instance A makes the demo clinic; B starts on the same database and folder.
  const pgDir = join(root, "pg");
  const dbArgs = ["--database-url", databaseUrl(newDatabase("instances"))];
  const a = await startServer(serverBinary, pgDir, {}, [...dbArgs, "--demo"]);
  children.push(a.child);
  const b = await startServer(serverBinary, pgDir, {}, dbArgs);
  children.push(b.child);
  const pgAccounts = JSON.parse(readFileSync(join(pgDir, "demo-accounts.json"), "utf8"));
  const onPostgres = await scenario({ a: a.url, b: b.url, accounts: pgAccounts, label: "pg" });

  assert.deepEqual(Object.keys(onPostgres).sort(), ["queues INSERT", "queues UPDATE", "transactions INSERT"]);
  assert.deepEqual(onPostgres, onSqlite, "the records have the same shape on both engines");
  console.log("realtime instances: ok");
} catch (e) {
  failed = true;
  console.error(e);
} finally {
  await Promise.all(children.map(stop));
  dropDatabases();
  rmSync(root, { recursive: true, force: true });
  process.exit(failed ? 1 : 0);
}
