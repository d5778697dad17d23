// Realtime isolation of row updates through the official JavaScript client against the real
// server: queue entries of the demo clinic called, accepted, completed and skipped reach its
// subscribers with the right as UPDATE events with the row before, and never reach another
// clinic's subscriber (a binding on every event, one filtered on the first clinic's id, one on
// UPDATE only), nor a member of the same clinic without the right to read the queue. Absence is
// judged by a marker: a change of the second clinic that its subscriber must receive after
// everything the first clinic did (changes fan out in commit order).
//
//   node --experimental-websocket realtime_updates.mjs <path of tulpor-server> <repository root>
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";
import {
  Inbox,
  api,
  clientFactory,
  finish,
  foundClinic,
  ok,
  startServer,
  subscribe,
} from "./realtime_harness.mjs";

const [serverBinary, repoRoot] = process.argv.slice(2);
const { signedIn } = clientFactory(repoRoot);

const CEILING_MS = 15000; // a generous ceiling for an event that must arrive

const dataDir = mkdtempSync(join(tmpdir(), "tulpor-js-realtime-updates-"));
const { child, url } = await startServer(serverBinary, join(dataDir, "data"));
const clients = [];
let failed = false;
try {
  const accounts = JSON.parse(readFileSync(join(dataDir, "data", "demo-accounts.json"), "utf8"));
  const account = (role) => accounts.find((a) => a.role === role && a.email);
  const as = (role) => signedIn(url, account(role).email, account(role).password);

  const desk = await as("receptionist");
  const admin = await as("clinic_admin");
  // A cashier of the same clinic has no queue.view: the queue's rows are not for them.
  const cashier = await as("cashier");
  const owner = await foundClinic(url, "beta-updates@example.uz", "beta-updates");
  const beta = await signedIn(url, owner.email, owner.password);
  clients.push(desk.client, admin.client, cashier.client, beta.client);
  const clinicA = admin.session.user.app_metadata.clinic_id;
  const clinicB = beta.session.user.app_metadata.clinic_id;
  assert.ok(clinicA && clinicB && clinicA !== clinicB);

  const call = (session, method, path, body) =>
    ok(api(url, session.access_token, method, path, body), `${method} ${path}`);
  // A patient of the clinic of `session` put in its queue: the entry's id.
  const enqueued = async (session, name) => {
    const patient = await call(session, "POST", "/api/v1/patients", { full_name: name });
    return (await call(session, "POST", "/api/v1/queues", { patient_id: patient.id })).id;
  };
  const firstA = await enqueued(desk.session, "Yangilanish Birinchi");
  const secondA = await enqueued(desk.session, "Yangilanish Ikkinchi");
  const markerB = await enqueued(beta.session, "Belgi Bemor");

  const inboxes = [];
  const listen = (name, client, topic, bindings) => {
    const inbox = new Inbox(name, CEILING_MS);
    inboxes.push(inbox);
    const channel = client.channel(topic);
    for (const b of bindings) channel.on("postgres_changes", { schema: "public", ...b }, (p) => inbox.push(p));
    return { channel, inbox };
  };
  const subA = listen("A admin", admin.client, "queue-updates", [
    { event: "UPDATE", table: "queues" },
    { event: "DELETE", table: "queues" },
  ]);
  const subCashier = listen("A cashier", cashier.client, "queue-updates", [{ event: "*", table: "queues" }]);
  const subB = listen("B owner", beta.client, "queue-updates", [
    { event: "*", table: "queues" },
    { event: "UPDATE", table: "queues", filter: `clinic_id=eq.${clinicA}` },
    { event: "*", table: "transactions" },
  ]);
  for (const s of [subA, subCashier, subB]) {
    const { status, err } = await subscribe(s.channel);
    assert.equal(status, "SUBSCRIBED", `${s.inbox.name}: ${err?.message}`);
  }

  // --- The first clinic moves its entries through the day: every move is an UPDATE.
  const moves = [
    [firstA, "call", "waiting", "called"],
    [firstA, "accept", "called", "serving"],
    [firstA, "complete", "serving", "served"],
    [secondA, "skip", "waiting", "left"],
  ];
  for (const [id, action] of moves) await call(desk.session, "PATCH", `/api/v1/queues/${id}/${action}`, {});

  // Its subscriber with the right gets each of them, with the row before and after.
  for (const [id, action, from, to] of moves) {
    const e = await subA.inbox.next(
      (p) => p.eventType === "UPDATE" && p.new.id === id && p.new.status === to,
    );
    assert.equal(e.table, "queues", action);
    assert.equal(e.new.clinic_id, clinicA, action);
    assert.equal(e.old.id, id, action);
    assert.equal(e.old.clinic_id, clinicA, action);
    assert.equal(e.old.status, from, action);
  }

  // --- The marker: the second clinic calls its own entry, after all of the above committed.
  await call(beta.session, "PATCH", `/api/v1/queues/${markerB}/call`, {});
  const marker = await subB.inbox.next((p) => p.eventType === "UPDATE" && p.new.id === markerB);
  assert.equal(marker.new.clinic_id, clinicB);
  assert.equal(marker.old.clinic_id, clinicB);
  assert.equal(marker.old.status, "waiting");
  assert.equal(marker.new.status, "called");
  // Only the marker reached the second clinic: nothing of the first clinic, before or after.
  const aIds = new Set([firstA, secondA]);
  const foreign = subB.inbox.events.filter(
    (p) =>
      p.new?.clinic_id === clinicA ||
      p.old?.clinic_id === clinicA ||
      aIds.has(p.new?.id) ||
      aIds.has(p.old?.id) ||
      JSON.stringify(p).includes(clinicA),
  );
  assert.deepEqual(foreign, [], "another clinic receives no update or row before of this clinic");
  assert.equal(subB.inbox.events.length, 1, JSON.stringify(subB.inbox.events));
  // The first clinic's subscribers never see the second clinic's marker.
  assert.equal(subA.inbox.events.filter((p) => p.new?.id === markerB).length, 0);

  // The same clinic's member without queue.view: a marker of its own clinic on a table it may
  // read (a cash payment booked as a transaction row) arrives, the queue's updates never do.
  const cashierMarker = listen("A cashier till", cashier.client, "till", [{ event: "INSERT", table: "transactions" }]);
  assert.equal((await subscribe(cashierMarker.channel)).status, "SUBSCRIBED");
  const operators = await call(desk.session, "GET", "/api/v1/shift-operators");
  const deskEntry = accounts.find((a) => typeof a.operator === "string");
  const operator = operators.find((o) => o.full_name === deskEntry.operator);
  await call(desk.session, "POST", "/api/v1/shifts/open", { operator_id: operator.id, pin: deskEntry.pin });
  const services = await call(desk.session, "GET", "/api/v1/services");
  const service = services.find((s) => s.price_uzs > 0);
  const paid = await call(desk.session, "POST", "/api/v1/reception/checkout", {
    patient: { last_name: "Belgisi", first_name: "Kassa" },
    items: [{ service_id: service.id, quantity: 1, unit_price_uzs: service.price_uzs, discount_uzs: 0 }],
    payment_method: "cash",
    paid_amount_uzs: service.price_uzs,
    debt_uzs: 0,
  });
  await cashierMarker.inbox.next((p) => p.new.id === paid.transaction_id);
  assert.deepEqual(subCashier.inbox.events, [], "no queue rows without queue.view");

  console.log("realtime updates: ok");
} catch (e) {
  failed = true;
  console.error(e);
} finally {
  finish({ clients, child, dataDir, failed });
}
