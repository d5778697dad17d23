// Checkout throughput. The demo clinic's receptionist opens a reception shift, then CLIENTS
// kept-alive connections send CHECKOUTS checkouts in all (one cash line and one card line of
// demo services, a doctor, a queue ticket each: the whole transaction with its ledger posting,
// visit and queue entry). The reference, measured in the same run on the same connections, is
// the same number of bare GET /api/v1/health round trips. Printed: checkouts per second as a
// ratio to health round trips per second, for one connection and for CLIENTS connections.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { client, signIn, startServer, stopServer } from './lib/server.mjs';
import { ok, openDemoShift } from './lib/desk.mjs';

const CHECKOUTS = 400;
const CLIENTS = 8;

// Seconds `total` calls of `fn` take when `parallel` callers share them.
async function wallSeconds(fn, total, parallel) {
  let next = 0;
  const worker = async () => {
    while (next < total) {
      next += 1;
      await fn();
    }
  };
  const t0 = process.hrtime.bigint();
  await Promise.all(Array.from({ length: parallel }, worker));
  return Number(process.hrtime.bigint() - t0) / 1e9;
}

const dataDir = mkdtempSync(join(tmpdir(), 'tulpor-bench-'));
let server;
try {
  server = await startServer(dataDir, ['--demo']);
  const api = client(server.port, CLIENTS);
  const token = await signIn(api, dataDir, 'receptionist');
  const get = (path) => ok(api.request('GET', path, { token }), path);

  await openDemoShift(api, dataDir, token);

  const services = await get('/api/v1/services');
  const doctors = await get('/api/v1/doctors');
  const [a, b] = services.filter((s) => s.price_uzs > 0);
  const patient = await ok(
    api.request('POST', '/api/v1/patients', { token, body: { last_name: 'Benchmark', first_name: 'Bemor' } }),
    'patient',
  );
  const total = a.price_uzs * 2 + b.price_uzs;
  const body = {
    patient: { id: patient.id },
    doctor_id: doctors[0].id,
    items: [
      { service_id: a.id, quantity: 2, unit_price_uzs: a.price_uzs, discount_uzs: 0 },
      { service_id: b.id, quantity: 1, unit_price_uzs: b.price_uzs, discount_uzs: 0 },
    ],
    payment_method: 'cash',
    paid_amount_uzs: total,
    debt_uzs: 0,
    payments: [
      { method: 'cash', amount_uzs: a.price_uzs * 2 },
      { method: 'card', amount_uzs: b.price_uzs },
    ],
    add_to_queue: true,
  };
  const checkout = () => ok(api.request('POST', '/api/v1/reception/checkout', { token, body }), 'checkout');
  const health = () => ok(api.request('GET', '/api/v1/health'), 'health');

  // Warm-up of both, then the measured runs side by side.
  await wallSeconds(health, 50, 1);
  await wallSeconds(checkout, 20, 1);
  const figures = [];
  for (const parallel of [1, CLIENTS]) {
    const healthS = await wallSeconds(health, CHECKOUTS, parallel);
    const checkoutS = await wallSeconds(checkout, CHECKOUTS, parallel);
    figures.push({ parallel, ratio: healthS / checkoutS });
  }
  api.close();
  for (const { parallel, ratio } of figures)
    console.log(
      `checkout: ${parallel} connection(s): checkouts per second / health round trips per second = ${ratio.toFixed(3)}`,
    );
} finally {
  if (server) await stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
}
