// What the hash chain over postings and audit rows costs a checkout. Two servers side by side in
// one run, each on its own demo store: this build, and a reference build without the chain
// (TULPOR_CHAIN_REFERENCE_SERVER: the server binary of the commit before the chain). The
// receptionist of each opens a shift; then rounds of ROUND checkouts go to one and the other in
// turn, on one kept-alive connection each. Printed: the median over the rounds of (seconds per
// checkout with the chain) / (seconds per checkout without). The goal is at most 1.10.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { client, signIn, startServer, stopServer } from './lib/server.mjs';
import { ok, openDemoShift } from './lib/desk.mjs';

const ROUNDS = 9;
const ROUND = 40;

const reference = process.env.TULPOR_CHAIN_REFERENCE_SERVER;
if (!reference || !existsSync(reference)) {
  console.log(
    'audit-chain: skipped (set TULPOR_CHAIN_REFERENCE_SERVER to a tulpor-server built from the commit before the chain)',
  );
  process.exit(0);
}

// A demo desk on `binary`, ready to check out: the server, its client and one checkout call.
async function desk(binary) {
  const dataDir = mkdtempSync(join(tmpdir(), 'tulpor-bench-chain-'));
  const server = await startServer(dataDir, ['--demo'], binary);
  const api = client(server.port, 1);
  const token = await signIn(api, dataDir, 'receptionist');
  await openDemoShift(api, dataDir, token);
  const get = (path) => ok(api.request('GET', path, { token }), path);
  const [a, b] = (await get('/api/v1/services')).filter((s) => s.price_uzs > 0);
  const doctors = await get('/api/v1/doctors');
  const patient = await ok(
    api.request('POST', '/api/v1/patients', { token, body: { last_name: 'Benchmark', first_name: 'Bemor' } }),
    'patient',
  );
  const body = {
    patient: { id: patient.id },
    doctor_id: doctors[0].id,
    items: [
      { service_id: a.id, quantity: 2, unit_price_uzs: a.price_uzs, discount_uzs: 0 },
      { service_id: b.id, quantity: 1, unit_price_uzs: b.price_uzs, discount_uzs: 0 },
    ],
    payment_method: 'cash',
    paid_amount_uzs: a.price_uzs * 2 + b.price_uzs,
    debt_uzs: 0,
    payments: [
      { method: 'cash', amount_uzs: a.price_uzs * 2 },
      { method: 'card', amount_uzs: b.price_uzs },
    ],
    add_to_queue: true,
  };
  const checkout = () => ok(api.request('POST', '/api/v1/reception/checkout', { token, body }), 'checkout');
  return { dataDir, server, api, checkout };
}

async function seconds(fn, n) {
  const t0 = process.hrtime.bigint();
  for (let i = 0; i < n; i++) await fn();
  return Number(process.hrtime.bigint() - t0) / 1e9;
}

const desks = [];
try {
  const chained = await desk(undefined);
  desks.push(chained);
  const plain = await desk(reference);
  desks.push(plain);
  await seconds(chained.checkout, 20);
  await seconds(plain.checkout, 20);
  const ratios = [];
  for (let r = 0; r < ROUNDS; r++) {
    // Alternate which goes first, so neither always meets the warmer machine.
    const first = r % 2 === 0;
    const a = first ? await seconds(chained.checkout, ROUND) : 0;
    const b = await seconds(plain.checkout, ROUND);
    const c = first ? a : await seconds(chained.checkout, ROUND);
    ratios.push(c / b);
  }
  ratios.sort((x, y) => x - y);
  console.log(
    `audit-chain: checkout seconds with the chain / without = ${ratios[Math.floor(ratios.length / 2)].toFixed(3)} (goal <= 1.10)`,
  );
} finally {
  for (const d of desks) {
    d.api.close();
    await stopServer(d.server);
    rmSync(d.dataDir, { recursive: true, force: true });
  }
}
