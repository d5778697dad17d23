// The journal's live channels through the official JavaScript client against the real server:
// "journal-live" (payments, pharmacy sales, expenses, inpatient stays) and
// "reception-journal-live" (payments, pharmacy sales), joined as the journal pages join them.
// A checkout and a journal correction of the demo clinic (its payment moved to the recycle bin)
// reach that clinic's members who read the till, as INSERT and UPDATE events; a member without
// the till's right and every member of another clinic, even one filtering on the first clinic's
// id, receive nothing.
//
//   node --experimental-websocket journal_channels.mjs <path of tulpor-server> <repository root>
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";
import { Inbox, api, clientFactory, finish, foundClinic, ok, sleep, startServer, subscribe } from "./realtime_harness.mjs";

const [serverBinary, repoRoot] = process.argv.slice(2);
const { signedIn } = clientFactory(repoRoot);
const CEILING_MS = 15000; // a generous ceiling for an event that must arrive
const QUIET_MS = 600; // how long we wait to be sure something does NOT arrive
// The tables of the journal pages' channels (app/src/features/journal).
const JOURNAL_TABLES = ["transactions", "pharmacy_sales", "expenses", "inpatient_stays"];
const RECEPTION_TABLES = ["transactions", "pharmacy_sales"];

const dataDir = mkdtempSync(join(tmpdir(), "tulpor-js-journal-live-"));
const { child, url } = await startServer(serverBinary, join(dataDir, "data"));
const clients = [];
let failed = false;
try {
  const accounts = JSON.parse(readFileSync(join(dataDir, "data", "demo-accounts.json"), "utf8"));
  const account = (role) => accounts.find((a) => a.role === role && a.email);
  const desk = accounts.find((a) => typeof a.operator === "string");
  const as = (role) => signedIn(url, account(role).email, account(role).password);

  const owner = await as("clinic_owner");
  const reception = await as("receptionist");
  const nurse = await as("nurse"); // sees the queue, not the till
  const other = await foundClinic(url, "journal-live-b@example.uz", "journal-live-b");
  const outsider = await signedIn(url, other.email, other.password);
  clients.push(owner.client, reception.client, nurse.client, outsider.client);
  const clinicA = owner.session.user.app_metadata.clinic_id;
  assert.ok(clinicA && clinicA !== outsider.session.user.app_metadata.clinic_id);

  const listen = (name, client, topic, tables, extra = []) => {
    const inbox = new Inbox(name, CEILING_MS);
    const channel = client.channel(topic);
    for (const table of tables) channel.on("postgres_changes", { event: "*", schema: "public", table }, (p) => inbox.push(p));
    for (const b of extra) channel.on("postgres_changes", { schema: "public", ...b }, (p) => inbox.push(p));
    return { channel, inbox };
  };
  const journal = listen("owner journal-live", owner.client, "journal-live", JOURNAL_TABLES);
  const desk2 = listen("reception reception-journal-live", reception.client, "reception-journal-live", RECEPTION_TABLES);
  const noTill = listen("nurse journal-live", nurse.client, "journal-live", JOURNAL_TABLES);
  const foreign = listen("other clinic journal-live", outsider.client, "journal-live", JOURNAL_TABLES, [
    { event: "*", table: "transactions", filter: `clinic_id=eq.${clinicA}` },
  ]);
  for (const s of [journal, desk2, noTill, foreign]) {
    const { status, err } = await subscribe(s.channel);
    assert.equal(status, "SUBSCRIBED", `${s.inbox.name}: ${err?.message}`);
  }

  // A checkout at the desk: the journal's members see the payment arrive.
  const token = reception.session.access_token;
  const operators = await ok(api(url, token, "GET", "/api/v1/shift-operators"), "operators");
  const operator = operators.find((o) => o.full_name === desk.operator);
  await ok(api(url, token, "POST", "/api/v1/shifts/open", { operator_id: operator.id, pin: desk.pin }), "open shift");
  const services = await ok(api(url, token, "GET", "/api/v1/services"), "services");
  const service = services.find((s) => s.price_uzs > 0);
  const sale = await ok(
    api(url, token, "POST", "/api/v1/reception/checkout", {
      patient: { last_name: "Jurnal", first_name: "Jonli" },
      items: [{ service_id: service.id, quantity: 1, unit_price_uzs: service.price_uzs, discount_uzs: 0 }],
      payment_method: "cash",
      paid_amount_uzs: service.price_uzs,
      debt_uzs: 0,
    }),
    "checkout",
  );
  const paymentId = sale.transaction_id;
  assert.ok(paymentId, JSON.stringify(sale));
  const inserted = (p) => p.table === "transactions" && p.eventType === "INSERT" && p.new.id === paymentId;
  for (const inbox of [journal.inbox, desk2.inbox]) {
    const event = await inbox.next(inserted);
    assert.equal(event.new.clinic_id, clinicA);
    assert.equal(event.new.total_uzs, service.price_uzs);
  }

  // A journal correction: the payment goes to the recycle bin, an UPDATE of its row.
  await ok(
    api(url, owner.session.access_token, "DELETE", `/api/v1/transactions/${paymentId}`, {
      pin: "0000",
      reason: "Jonli kanal sinovi",
    }),
    "delete to the recycle bin",
  );
  const binned = (p) => p.table === "transactions" && p.eventType === "UPDATE" && p.new.id === paymentId;
  for (const inbox of [journal.inbox, desk2.inbox]) {
    const event = await inbox.next(binned);
    assert.ok(event.new.deleted_at, "the row carries its removal");
    assert.equal(event.new.clinic_id, clinicA);
  }

  // Nothing of it anywhere else.
  await sleep(QUIET_MS);
  assert.deepEqual(foreign.inbox.events, [], "another clinic's member receives nothing of this clinic");
  assert.deepEqual(
    noTill.inbox.events.filter((p) => p.table === "transactions"),
    [],
    "no payments without the till's right",
  );
  console.log("journal_channels: ok");
} catch (error) {
  failed = true;
  console.error(error);
} finally {
  finish({ clients, child, dataDir, failed });
}
