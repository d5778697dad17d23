// Realtime fan-out latency. SUBSCRIBERS WebSockets (version 2.0.0 of the channel protocol, spoken
// directly) join a channel on the table `queues` of the demo clinic; then ROUNDS checkouts with a
// queue ticket go out through the API one after another, and each subscriber notes when the
// queue's INSERT reaches it. Latency of one delivery: from sending the checkout to the message's
// arrival. The reference, measured in the same run, is the round trip of the same heartbeat
// message through a bare WebSocket echo server (bin/tulpor-ws-echo: Beast, no protocol, no
// database). Printed: median and p99 delivery latency over all deliveries as ratios to the median
// echo round trip; for scale, the heartbeat round trip through our own endpoint (while 200 sockets
// are joined) and the checkout's own HTTP round trip the same way.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { spawn } from 'node:child_process';
import { buildDir, client, signIn, startServer, stopServer } from './lib/server.mjs';
import { ok, openDemoShift } from './lib/desk.mjs';

// Node 20 has WebSocket only behind a flag: run again with it.
if (typeof WebSocket === 'undefined') {
  const r = spawnSync(process.execPath, ['--experimental-websocket', fileURLToPath(import.meta.url)], {
    stdio: 'inherit',
  });
  process.exit(r.status ?? 1);
}

const SUBSCRIBERS = 200;
const ROUNDS = 40;
const HEARTBEATS = 400;

// The bare echo server, started for the run; resolves with its port.
function startEcho() {
  const child = spawn(`${buildDir}/bin/tulpor-ws-echo`, [], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.on('exit', (code) => reject(new Error(`tulpor-ws-echo exited with ${code}`)));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const match = /listening on (\d+)/.exec(out);
      if (match) resolve({ child, port: Number(match[1]) });
    });
  });
}

// Round trips of one heartbeat-sized message through the bare echo, after a warm-up.
async function echoRoundTrips(port, count) {
  const ws = new WebSocket(`ws://127.0.0.1:${port}/`);
  await new Promise((resolve, reject) => {
    ws.onopen = resolve;
    ws.onerror = () => reject(new Error('the echo server could not be reached'));
  });
  const message = JSON.stringify([null, '1', 'phoenix', 'heartbeat', {}]);
  const times = [];
  for (let i = 0; i < count + 40; i++) {
    const t0 = performance.now();
    await new Promise((resolve) => {
      ws.onmessage = resolve;
      ws.send(message);
    });
    if (i >= 40) times.push(performance.now() - t0);
  }
  ws.close();
  return times;
}

const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];

// One subscriber: a socket, its pending replies by ref, and a hook for change messages.
async function subscriber(port, token, index) {
  const ws = new WebSocket(`ws://127.0.0.1:${port}/realtime/v1/websocket?apikey=bench&vsn=2.0.0`);
  ws.binaryType = 'arraybuffer';
  await new Promise((resolve, reject) => {
    ws.onopen = resolve;
    ws.onerror = () => reject(new Error(`subscriber ${index} could not connect`));
  });
  const replies = new Map();
  const s = { ws, onChange: null, ref: 0 };
  ws.onmessage = (e) => {
    if (typeof e.data !== 'string') return;
    const [, ref, , event, payload] = JSON.parse(e.data);
    if (event === 'phx_reply' && replies.has(ref)) {
      replies.get(ref)(payload);
      replies.delete(ref);
    } else if (event === 'postgres_changes' && s.onChange) {
      s.onChange(payload);
    }
  };
  s.request = (joinRef, topic, event, payload) => {
    const ref = String(++s.ref);
    return new Promise((resolve) => {
      replies.set(ref, resolve);
      ws.send(JSON.stringify([joinRef, ref, topic, event, payload]));
    });
  };
  const joined = await s.request('1', 'realtime:bench-queue', 'phx_join', {
    config: { postgres_changes: [{ event: '*', schema: 'public', table: 'queues' }] },
    access_token: token,
  });
  if (joined.status !== 'ok') throw new Error(`join refused: ${JSON.stringify(joined)}`);
  return s;
}

const dataDir = mkdtempSync(join(tmpdir(), 'tulpor-bench-'));
let server;
let echoServer;
const sockets = [];
try {
  echoServer = await startEcho();
  server = await startServer(dataDir, ['--demo']);
  const api = client(server.port, 1);
  const token = await signIn(api, dataDir, 'receptionist');
  const get = (path) => ok(api.request('GET', path, { token }), path);

  await openDemoShift(api, dataDir, token);
  const [service] = (await get('/api/v1/services')).filter((s) => s.price_uzs > 0);
  const [doctor] = await get('/api/v1/doctors');
  const patient = await ok(
    api.request('POST', '/api/v1/patients', { token, body: { last_name: 'Benchmark', first_name: 'Bemor' } }),
    'patient',
  );
  const body = {
    patient: { id: patient.id },
    doctor_id: doctor.id,
    items: [{ service_id: service.id, quantity: 1, unit_price_uzs: service.price_uzs, discount_uzs: 0 }],
    payment_method: 'cash',
    paid_amount_uzs: service.price_uzs,
    debt_uzs: 0,
    add_to_queue: true,
  };

  const subscriberToken = await signIn(api, dataDir, 'doctor');
  for (let i = 0; i < SUBSCRIBERS; i++) sockets.push(await subscriber(server.port, subscriberToken, i));
  const keepAlive = setInterval(() => {
    for (const s of sockets) s.request(null, 'phoenix', 'heartbeat', {});
  }, 20000);

  // Reference: the bare echo, with the subscribers connected (the same machine load).
  const echoes = await echoRoundTrips(echoServer.port, HEARTBEATS);

  // For scale: heartbeat round trips on one of the subscribed connections.
  const probe = sockets[0];
  const heartbeats = [];
  for (let i = 0; i < HEARTBEATS + 40; i++) {
    const t0 = performance.now();
    await probe.request(null, 'phoenix', 'heartbeat', {});
    if (i >= 40) heartbeats.push(performance.now() - t0);
  }

  // Deliveries: every checkout inserts one queue row, which each subscriber must receive.
  const deliveries = [];
  const roundTrips = [];
  for (let round = 0; round < ROUNDS + 3; round++) {
    const arrivals = [];
    let t0 = 0;
    const all = new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`round ${round}: ${arrivals.length} deliveries`)), 15000);
      for (const s of sockets) {
        s.onChange = (payload) => {
          if (payload.data.table !== 'queues' || payload.data.type !== 'INSERT') return;
          arrivals.push(performance.now() - t0);
          s.onChange = null;
          if (arrivals.length === sockets.length) {
            clearTimeout(timer);
            resolve();
          }
        };
      }
    });
    t0 = performance.now();
    await ok(api.request('POST', '/api/v1/reception/checkout', { token, body }), 'checkout');
    const roundTrip = performance.now() - t0;
    await all;
    if (round >= 3) {
      deliveries.push(...arrivals);
      roundTrips.push(roundTrip);
    }
  }
  clearInterval(keepAlive);

  for (const list of [echoes, heartbeats, deliveries, roundTrips]) list.sort((a, b) => a - b);
  const echo = quantile(echoes, 0.5);
  const ratio = (x) => (x / echo).toFixed(1);
  console.log(`realtime: ${SUBSCRIBERS} subscribers, ${ROUNDS} changes, ${deliveries.length} deliveries`);
  console.log(`  delivery latency, median / bare echo round trip: ${ratio(quantile(deliveries, 0.5))}`);
  console.log(`  delivery latency, p99 / bare echo round trip:    ${ratio(quantile(deliveries, 0.99))}`);
  console.log(`  heartbeat through our endpoint, median / bare echo round trip: ${ratio(quantile(heartbeats, 0.5))}`);
  console.log(`  checkout HTTP round trip, median / bare echo round trip: ${ratio(quantile(roundTrips, 0.5))}`);
  api.close();
} finally {
  for (const s of sockets) s.ws.close();
  if (server) await stopServer(server);
  echoServer?.child.kill();
  rmSync(dataDir, { recursive: true, force: true });
}
