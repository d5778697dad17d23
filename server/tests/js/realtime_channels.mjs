// Realtime channels through the official JavaScript client, unchanged, against the real server:
// table changes of a checkout reach the subscribers of the same clinic (and never another
// clinic's, filter or not; nor rows of a table the member has no right to read), filters on
// column values, leaving, refused joins, a token of another
// clinic, broadcasts within one clinic, the 1.0.0 serializer, a subscriber that stops reading
// (closed while the others keep receiving) and close frames when the server stops.
//
//   node --experimental-websocket realtime_channels.mjs <path of tulpor-server> <repository root>
import { mkdtempSync, readFileSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { randomBytes } from "node:crypto";
import assert from "node:assert/strict";
import {
  Inbox as InboxOf,
  api,
  clientFactory,
  finish,
  foundClinic,
  ok,
  sleep,
  startServer as startServerOf,
  subscribe,
} from "./realtime_harness.mjs";

const [serverBinary, repoRoot] = process.argv.slice(2);
const { newClient, signedIn } = clientFactory(repoRoot);

// A change must arrive; the bound is only a ceiling so that a lost one fails instead of hanging,
// generous for a loaded machine (how fast changes arrive is measured in bench/realtime.bench.mjs).
const ARRIVAL_BOUND_MS = 20000;
const QUIET_MS = 400; // how long we wait to be sure something does NOT arrive

const startServer = (dataDir, env = {}) => startServerOf(serverBinary, dataDir, env);

class Inbox extends InboxOf {
  constructor(name) {
    super(name, ARRIVAL_BOUND_MS);
  }
}

// A raw WebSocket over TCP (the handshake by hand) that can stop reading: what a subscriber on a
// stalled network looks like to the server.
function rawSocket(url, path) {
  const { hostname, port } = new URL(url);
  return new Promise((resolve, reject) => {
    const socket = net.connect(Number(port), hostname, () => {
      socket.write(
        `GET ${path} HTTP/1.1\r\nHost: ${hostname}:${port}\r\nUpgrade: websocket\r\n` +
          `Connection: Upgrade\r\nSec-WebSocket-Key: ${randomBytes(16).toString("base64")}\r\n` +
          `Sec-WebSocket-Version: 13\r\n\r\n`,
      );
    });
    let head = Buffer.alloc(0);
    const onData = (d) => {
      head = Buffer.concat([head, d]);
      const end = head.indexOf("\r\n\r\n");
      if (end < 0) return;
      socket.off("data", onData);
      const status = head.subarray(0, end).toString().split(" ")[1];
      if (status !== "101") return reject(new Error(`upgrade answered ${status}`));
      resolve(socket);
    };
    socket.on("data", onData);
    socket.on("error", reject);
  });
}

// One masked text frame from a client.
function textFrame(text) {
  const payload = Buffer.from(text);
  const mask = randomBytes(4);
  let header;
  if (payload.length < 126) header = Buffer.from([0x81, 0x80 | payload.length]);
  else {
    header = Buffer.alloc(4);
    header[0] = 0x81;
    header[1] = 0x80 | 126;
    header.writeUInt16BE(payload.length, 2);
  }
  const masked = Buffer.from(payload.map((b, i) => b ^ mask[i % 4]));
  return Buffer.concat([header, mask, masked]);
}

const dataDir = mkdtempSync(join(tmpdir(), "tulpor-js-realtime-"));
const { child, url } = await startServer(join(dataDir, "data"));
const clients = [];
let failed = false;
try {
  const accounts = JSON.parse(readFileSync(join(dataDir, "data", "demo-accounts.json"), "utf8"));
  const account = (role) => accounts.find((a) => a.role === role && a.email);
  const desk = accounts.find((a) => typeof a.operator === "string");

  const reception = await signedIn(url, account("receptionist").email, account("receptionist").password);
  const a1 = await signedIn(url, account("clinic_admin").email, account("clinic_admin").password);
  // The nurse may see the queue but not the till.
  const nurse = await signedIn(url, account("nurse").email, account("nurse").password);
  // A second client of the desk's account: the receptionist sees both the queue and the till.
  const a2 = await signedIn(url, account("receptionist").email, account("receptionist").password);
  const owner = await foundClinic(url, "beta-owner@example.uz", "beta-realtime");
  const b1 = await signedIn(url, owner.email, owner.password);
  clients.push(reception.client, a1.client, a2.client, b1.client, nurse.client);
  const clinicA = a1.session.user.app_metadata.clinic_id;
  const clinicB = b1.session.user.app_metadata.clinic_id;
  assert.ok(clinicA && clinicB && clinicA !== clinicB);

  // What a checkout needs: an open reception shift, a patient, a doctor and a priced service.
  const token = reception.session.access_token;
  const operators = await ok(api(url, token, "GET", "/api/v1/shift-operators"), "operators");
  const operator = operators.find((o) => o.full_name === desk.operator);
  await ok(
    api(url, token, "POST", "/api/v1/shifts/open", { operator_id: operator.id, pin: desk.pin }),
    "open shift",
  );
  const doctors = await ok(api(url, token, "GET", "/api/v1/doctors"), "doctors");
  assert.ok(doctors.length >= 2, "the demo clinic has two doctors");
  const [doctor, otherDoctor] = doctors;
  const services = await ok(api(url, token, "GET", "/api/v1/services"), "services");
  const service = services.find((s) => s.price_uzs > 0);
  const patient = await ok(
    api(url, token, "POST", "/api/v1/patients", { full_name: "Realtime Bemor" }),
    "patient",
  );
  const checkout = (doctorId) =>
    ok(
      api(url, token, "POST", "/api/v1/reception/checkout", {
        patient: { id: patient.id },
        doctor_id: doctorId,
        items: [{ service_id: service.id, quantity: 1, unit_price_uzs: service.price_uzs, discount_uzs: 0 }],
        payment_method: "cash",
        paid_amount_uzs: service.price_uzs,
        debt_uzs: 0,
        add_to_queue: true,
      }),
      "checkout",
    );

  // --- Subscribers: A1 and A2 of the demo clinic, B1 of the second clinic.
  const inboxes = {};
  const listen = (name, client, topic, bindings) => {
    const inbox = (inboxes[name] = new Inbox(name));
    const channel = client.channel(topic);
    for (const b of bindings)
      channel.on("postgres_changes", { schema: "public", ...b }, (p) => inbox.push(p));
    return { channel, inbox };
  };
  const tables = [
    { event: "*", table: "queues" },
    { event: "INSERT", table: "transactions" },
  ];
  const subA1 = listen("A1", a1.client, "queues-all", tables);
  const subA2 = listen("A2", a2.client, "queues-all", tables);
  const subNurse = listen("nurse", nurse.client, "queues-all", tables);
  const subB1 = listen("B1", b1.client, "queues-all", [
    ...tables,
    { event: "*", table: "queues", filter: `clinic_id=eq.${clinicA}` },
  ]);
  // Filters on column values: this doctor's entries, the other doctor's, and a list of states.
  const mine = listen("A1 doctor", a1.client, "doctor-queue", [
    { event: "INSERT", table: "queues", filter: `doctor_id=eq.${doctor.id}` },
  ]);
  const other = listen("A1 other doctor", a1.client, "other-doctor-queue", [
    { event: "INSERT", table: "queues", filter: `doctor_id=eq.${otherDoctor.id}` },
  ]);
  const states = listen("A1 states", a1.client, "waiting-queue", [
    { event: "*", table: "queues", filter: `status=in.(waiting,called),doctor_id=eq.${doctor.id}` },
  ]);
  for (const s of [subA1, subA2, subB1, subNurse, mine, other, states]) {
    const { status, err } = await subscribe(s.channel);
    assert.equal(status, "SUBSCRIBED", `${s.inbox.name}: ${err?.message}`);
  }

  // --- A checkout of clinic A reaches A1 and A2 with the rows, never B1.
  const sent = await checkout(doctor.id);
  const isQueue = (p) => p.table === "queues" && p.eventType === "INSERT";
  const isTransaction = (p) => p.table === "transactions" && p.eventType === "INSERT";
  for (const inbox of [subA1.inbox, subA2.inbox]) {
    const q = await inbox.next(isQueue);
    assert.equal(q.schema, "public");
    assert.equal(q.new.clinic_id, clinicA);
    assert.equal(q.new.doctor_id, doctor.id);
    assert.equal(q.new.patient_id, patient.id);
    assert.equal(q.new.status, "waiting");
    assert.equal(typeof q.new.queue_seq, "number");
    assert.deepEqual(q.old, {});
    assert.equal(q.errors, null);
    assert.ok(!Number.isNaN(Date.parse(q.commit_timestamp)), q.commit_timestamp);
    const t = await inbox.next(isTransaction);
    assert.equal(t.new.clinic_id, clinicA);
    assert.equal(t.new.total_uzs, service.price_uzs);
    assert.equal(t.new.paid_uzs, service.price_uzs);
    assert.equal(t.new.patient_id, patient.id);
    if (sent.transaction?.id) assert.equal(t.new.id, sent.transaction.id);
  }
  await mine.inbox.next((p) => isQueue(p) && p.new.doctor_id === doctor.id);
  await states.inbox.next((p) => isQueue(p) && p.new.status === "waiting");
  await subNurse.inbox.next(isQueue);
  await sleep(QUIET_MS);
  assert.deepEqual(subNurse.inbox.events.filter(isTransaction), [], "no till rows without the cashier's right");
  assert.deepEqual(subB1.inbox.events, [], "another clinic receives nothing, filter or not");
  assert.deepEqual(other.inbox.events, [], "a filter on another doctor matches nothing");
  // Each binding gets its own event once: A1 listens to queues (all) and transactions (INSERT).
  assert.equal(subA1.inbox.events.filter(isQueue).length, 1);
  assert.equal(subA1.inbox.events.filter(isTransaction).length, 1);

  // --- Leaving stops delivery; the other subscriber keeps receiving.
  assert.equal(await a2.client.removeChannel(subA2.channel), "ok");
  for (const s of [subA1, subA2, subB1]) s.inbox.clear();
  await checkout(doctor.id);
  await subA1.inbox.next(isQueue);
  await sleep(QUIET_MS);
  assert.deepEqual(subA2.inbox.events, [], "nothing after leaving");
  assert.deepEqual(subB1.inbox.events, []);

  // --- Refused joins: an invalid token, an unknown table, a malformed filter.
  const stranger = newClient(url);
  clients.push(stranger);
  await stranger.realtime.setAuth("not-a-token");
  const refusedJoin = async (client, topic, binding) => {
    const channel = client.channel(topic).on("postgres_changes", { schema: "public", ...binding }, () => {});
    const { status, err } = await subscribe(channel);
    await client.removeChannel(channel);
    return { status, message: err?.message };
  };
  assert.deepEqual(await refusedJoin(stranger, "queues-all", { event: "*", table: "queues" }), {
    status: "CHANNEL_ERROR",
    message: "Kirish tokeni yaroqsiz",
  });
  for (const [binding, message] of [
    [{ event: "*", table: "patients" }, "Jadval kuzatilmaydi: patients"],
    [{ event: "*", table: "queues", filter: "status=like.wait%" }, /^Filtr noto'g'ri/],
    [{ event: "*", table: "queues", filter: "status=in.(waiting" }, /^Filtr noto'g'ri/],
    [{ event: "*", table: "queues", filter: "no_such_column=eq.1" }, "Filtrdagi ustun topilmadi: no_such_column"],
    [{ event: "TRUNCATE", table: "queues" }, "Noma'lum hodisa: TRUNCATE"],
  ]) {
    const r = await refusedJoin(a1.client, "refused", binding);
    assert.equal(r.status, "CHANNEL_ERROR", JSON.stringify(binding));
    if (message instanceof RegExp) assert.match(r.message, message);
    else assert.equal(r.message, message);
  }

  // --- Broadcast: the other subscriber of the same clinic and topic, not another clinic's, not
  // the sender (self is off); with ack the send is confirmed.
  const room = (client, name, config) => {
    const inbox = (inboxes[name] = new Inbox(name));
    const channel = client
      .channel("room", { config: { broadcast: config } })
      .on("broadcast", { event: "ping" }, (m) => inbox.push(m));
    return { channel, inbox };
  };
  const roomA1 = room(a1.client, "room A1", { self: false, ack: true });
  const roomA2 = room(a2.client, "room A2", { self: false });
  const roomB1 = room(b1.client, "room B1", { self: false });
  for (const r of [roomA1, roomA2, roomB1]) assert.equal((await subscribe(r.channel)).status, "SUBSCRIBED");
  assert.equal(await roomA1.channel.send({ type: "broadcast", event: "ping", payload: { n: 1 } }), "ok");
  const got = await roomA2.inbox.next(() => true);
  assert.deepEqual(got.payload, { n: 1 });
  assert.equal(got.event, "ping");
  await sleep(QUIET_MS);
  assert.deepEqual(roomB1.inbox.events, [], "a broadcast stays in its clinic");
  assert.deepEqual(roomA1.inbox.events, [], "self is off");

  // --- The 1.0.0 serializer: JSON objects instead of arrays.
  const v1 = await signedIn(url, account("nurse").email, account("nurse").password, { vsn: "1.0.0" });
  clients.push(v1.client);
  const subV1 = listen("V1", v1.client, "queues-v1", [{ event: "*", table: "queues" }]);
  assert.equal((await subscribe(subV1.channel)).status, "SUBSCRIBED");
  const roomV1 = room(v1.client, "room V1", { self: false });
  assert.equal((await subscribe(roomV1.channel)).status, "SUBSCRIBED");
  await checkout(doctor.id);
  const qV1 = await subV1.inbox.next(isQueue);
  assert.equal(qV1.new.clinic_id, clinicA);
  await roomA1.channel.send({ type: "broadcast", event: "ping", payload: { n: 2 } });
  assert.deepEqual((await roomV1.inbox.next(() => true)).payload, { n: 2 });

  // --- A token of another clinic does not move a channel there: the channel is closed.
  const closed = new Promise((resolve) => subA1.channel.on("system", {}, (m) => resolve(m)));
  await a1.client.realtime.setAuth(b1.session.access_token);
  const system = await Promise.race([closed, sleep(3000).then(() => null)]);
  assert.ok(system, "the client is told why its channel ends");
  assert.equal(system.status, "error");
  assert.equal(system.message, "Yangi token boshqa foydalanuvchi yoki klinikaga tegishli");
  subA1.inbox.clear();
  subB1.inbox.clear();
  await checkout(doctor.id);
  await sleep(QUIET_MS + 200);
  assert.deepEqual(subA1.inbox.events, [], "the closed channel receives nothing");
  assert.deepEqual(subB1.inbox.events, []);

  // --- A subscriber that stops reading is closed; the others keep receiving everything.
  const stalled = await rawSocket(url, "/realtime/v1/websocket?apikey=k&vsn=2.0.0");
  stalled.write(
    textFrame(
      JSON.stringify([
        "1",
        "1",
        "realtime:flood",
        "phx_join",
        { config: { broadcast: { self: false } }, access_token: a2.session.access_token },
      ]),
    ),
  );
  await sleep(200);
  stalled.pause(); // from now on the kernel buffers fill, then the server's queue
  const stalledEnded = new Promise((resolve) => {
    stalled.on("close", () => resolve(true));
    stalled.on("error", () => {});
  });
  const reader = { inbox: (inboxes["flood reader"] = new Inbox("flood reader")) };
  const readerChannel = v1.client
    .channel("flood")
    .on("broadcast", { event: "chunk" }, (m) => reader.inbox.push(m));
  assert.equal((await subscribe(readerChannel)).status, "SUBSCRIBED");
  const sender = a2.client.channel("flood", { config: { broadcast: { ack: true } } });
  assert.equal((await subscribe(sender)).status, "SUBSCRIBED");
  const chunk = "x".repeat(100 * 1024);
  const CHUNKS = 300; // 30 MB: more than loopback buffers and the server's queue hold
  for (let i = 0; i < CHUNKS; i++) {
    assert.equal(await sender.send({ type: "broadcast", event: "chunk", payload: { i, chunk } }), "ok");
  }
  await reader.inbox.next((m) => m.payload.i === CHUNKS - 1, 20000);
  assert.equal(reader.inbox.events.length, CHUNKS, "the reading subscriber got every chunk");
  stalled.resume();
  assert.equal(
    await Promise.race([stalledEnded, sleep(15000).then(() => false)]),
    true,
    "the stalled subscriber was closed",
  );

  // --- The endpoint itself: upgrades elsewhere, the path without an upgrade, versions, heartbeat,
  // topics not joined, the message size limit and the channel cap.
  const wsUrl = `${url.replace("http", "ws")}/realtime/v1/websocket?apikey=k`;
  assert.equal((await fetch(`${url}/realtime/v1/websocket?vsn=2.0.0`)).status, 404);
  await assert.rejects(rawSocket(url, "/realtime/v1/other"), /upgrade answered 404/);
  const opened = async (address) => {
    const socket = new WebSocket(address);
    const replies = [];
    const waiters = [];
    socket.onmessage = (e) => {
      replies.push(e.data);
      waiters.splice(0).forEach((w) => w());
    };
    const closedWith = new Promise((resolve) => (socket.onclose = (e) => resolve(e.code)));
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = reject;
    });
    const reply = async () => {
      while (replies.length === 0) await new Promise((r) => waiters.push(r));
      return JSON.parse(replies.shift());
    };
    return { socket, reply, closedWith };
  };
  const wrongVersion = await opened(`${wsUrl}&vsn=3.0.0`);
  assert.equal(await wrongVersion.closedWith, 1002);
  const plain = await opened(`${wsUrl}&vsn=2.0.0`);
  plain.socket.send(JSON.stringify([null, "5", "phoenix", "heartbeat", {}]));
  assert.deepEqual(await plain.reply(), [null, "5", "phoenix", "phx_reply", { status: "ok", response: {} }]);
  plain.socket.send(JSON.stringify(["1", "6", "realtime:nowhere", "broadcast", { event: "x" }]));
  assert.deepEqual(await plain.reply(), [
    "1",
    "6",
    "realtime:nowhere",
    "phx_reply",
    { status: "error", response: { reason: "unmatched topic" } },
  ]);
  const joinTopic = (n) =>
    plain.socket.send(
      JSON.stringify([String(n), String(n), `realtime:c${n}`, "phx_join", { config: {}, access_token: a2.session.access_token }]),
    );
  for (let n = 1; n <= 21; n++) joinTopic(n);
  const answers = [];
  for (let n = 1; n <= 21; n++) answers.push(await plain.reply());
  assert.ok(answers.slice(0, 20).every((r) => r[4].status === "ok"));
  assert.equal(answers[20][4].status, "error");
  assert.match(answers[20][4].response.reason, /20/);
  plain.socket.send("x".repeat(300 * 1024));
  assert.equal(await plain.closedWith, 1009);

  // A v1 client speaks objects.
  const objects = await opened(`${wsUrl}&vsn=1.0.0`);
  objects.socket.send(JSON.stringify({ join_ref: null, ref: "1", topic: "phoenix", event: "heartbeat", payload: {} }));
  assert.deepEqual(await objects.reply(), {
    join_ref: null,
    ref: "1",
    topic: "phoenix",
    event: "phx_reply",
    payload: { status: "ok", response: {} },
  });
  objects.socket.close();

  // --- An expired token stops delivery (a second server whose tokens live 3 s).
  const shortDir = join(dataDir, "short");
  const short = await startServer(shortDir, { TULPOR_ACCESS_TOKEN_SECONDS: "3" });
  try {
    const shortAccounts = JSON.parse(readFileSync(join(shortDir, "demo-accounts.json"), "utf8"));
    const shortAccount = (role) => shortAccounts.find((a) => a.role === role && a.email);
    // Every call signs in again: each token outlives only a few calls.
    const fresh = async () => {
      const r = await fetch(`${short.url}/auth/v1/token?grant_type=password`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ email: shortAccount("receptionist").email, password: shortAccount("receptionist").password }),
      });
      return (await r.json()).access_token;
    };
    const call = async (method, path, body) => ok(api(short.url, await fresh(), method, path, body), path);
    const shortDesk = shortAccounts.find((a) => typeof a.operator === "string");
    const shortOperator = (await call("GET", "/api/v1/shift-operators")).find((o) => o.full_name === shortDesk.operator);
    await call("POST", "/api/v1/shifts/open", { operator_id: shortOperator.id, pin: shortDesk.pin });
    const [shortDoctor] = await call("GET", "/api/v1/doctors");
    const shortService = (await call("GET", "/api/v1/services")).find((x) => x.price_uzs > 0);
    const shortPatient = await call("POST", "/api/v1/patients", { full_name: "Muddat Bemor" });

    const watcher = await signedIn(short.url, shortAccount("doctor").email, shortAccount("doctor").password);
    clients.push(watcher.client);
    const expiring = listen("expiring", watcher.client, "queues-all", [{ event: "*", table: "queues" }]);
    const told = new Promise((resolve) => expiring.channel.on("system", {}, (m) => resolve(m)));
    assert.equal((await subscribe(expiring.channel)).status, "SUBSCRIBED");
    await sleep(3500);
    await call("POST", "/api/v1/reception/checkout", {
      patient: { id: shortPatient.id },
      doctor_id: shortDoctor.id,
      items: [{ service_id: shortService.id, quantity: 1, unit_price_uzs: shortService.price_uzs, discount_uzs: 0 }],
      payment_method: "cash",
      paid_amount_uzs: shortService.price_uzs,
      debt_uzs: 0,
      add_to_queue: true,
    });
    const notice = await Promise.race([told, sleep(3000).then(() => null)]);
    assert.equal(notice?.message, "Kirish tokeni muddati tugagan");
    await sleep(QUIET_MS);
    assert.deepEqual(expiring.inbox.events, [], "nothing is delivered on an expired token");
    // Joining again with it is refused.
    const again = watcher.client.channel("again").on("postgres_changes", { event: "*", schema: "public", table: "queues" }, () => {});
    const refused = await subscribe(again);
    assert.equal(refused.status, "CHANNEL_ERROR");
    assert.equal(refused.err?.message, "Kirish tokeni muddati tugagan");
    await watcher.client.removeChannel(again);
  } finally {
    short.child.kill("SIGTERM");
  }

  // --- Stopping the server closes realtime connections with a close frame "going away".
  const ws = new WebSocket(`${url.replace("http", "ws")}/realtime/v1/websocket?apikey=k&vsn=2.0.0`);
  await new Promise((resolve, reject) => {
    ws.onopen = resolve;
    ws.onerror = reject;
  });
  const wsClosed = new Promise((resolve) => (ws.onclose = (e) => resolve(e.code)));
  child.kill("SIGTERM");
  assert.equal(await Promise.race([wsClosed, sleep(5000).then(() => "no close")]), 1001);

  console.log("realtime channels: ok");
} catch (e) {
  failed = true;
  console.error(e);
} finally {
  finish({ clients, child, dataDir, failed });
}
