// The PostgreSQL store against the SQLite one on the same data in the same run, and two server
// instances against one on PostgreSQL. A demo store is made by the server, 100 000 patients are
// seeded into its SQLite file, and `tulpor-server copy-store` copies it into a new database of a
// private PostgreSQL cluster, so both stores hold the same rows. Then, one server per store:
//   - patient search (name and phone part), median of sequential requests on one connection;
//   - checkouts (two lines, split cash + card, a doctor, a queue ticket) on 1 and 8 connections;
// and on PostgreSQL a second instance on the same database: 8 connections split 4 + 4 over both
// against 8 to one. Every figure is a ratio of two things measured in this run.
//
// The cluster: TULPOR_BENCH_PG_URL (a server URL whose user may create databases), else one
// started for the run by scripts/pg-test-cluster.sh in a temporary folder and stopped after.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { client, medianSeconds, signIn, startServer, stopServer } from './lib/server.mjs';
import { ok, openDemoShift } from './lib/desk.mjs';
import { seedPatients, sqlite } from './lib/patients.mjs';

const PATIENTS = 100_000;
const SEARCHES = 100;
const CHECKOUTS = 300;
const CLIENTS = 8;
const NAME_QUERY = 'rustamov ulug';

function run(command, args, what) {
  const r = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 64 << 20 });
  if (r.error) throw new Error(`${what}: ${r.error.message}`);
  if (r.status !== 0) throw new Error(`${what} failed: ${r.stderr}`);
  return r.stdout;
}

// Seconds `total` calls of `fn` take when `parallel` callers share them.
async function wallSeconds(fn, total, parallel) {
  let next = 0;
  const worker = async (k) => {
    while (next < total) {
      next += 1;
      await fn(k);
    }
  };
  const t0 = process.hrtime.bigint();
  await Promise.all(Array.from({ length: parallel }, (_, k) => worker(k)));
  return Number(process.hrtime.bigint() - t0) / 1e9;
}

// Checkouts answered 503 STORE_BUSY (the store's write still losing to concurrent ones after
// its bounded retries), by figure: they are not counted as done (a desk sends them again).
const busy = {};
// Checkouts per second of `total` sent by `parallel` callers of `send(k)`, the busy ones left out.
async function checkoutRate(label, send, total, parallel) {
  busy[label] = 0;
  const seconds = await wallSeconds(async (k) => {
    const r = await send(k);
    if (r.status === 503 && r.body?.error?.code === 'STORE_BUSY') busy[label] += 1;
    else if (r.status < 200 || r.status >= 300) throw new Error(`checkout: ${r.status} ${JSON.stringify(r.body)}`);
  }, total, parallel);
  return (total - busy[label]) / seconds;
}

// A checkout body of the demo clinic for `api` as `token`.
async function checkoutBody(api, token) {
  const get = (path) => ok(api.request('GET', path, { token }), path);
  const services = await get('/api/v1/services');
  const doctors = await get('/api/v1/doctors');
  const [a, b] = services.filter((s) => s.price_uzs > 0);
  const patient = await ok(
    api.request('POST', '/api/v1/patients', { token, body: { last_name: 'Benchmark', first_name: 'Bemor' } }),
    'patient',
  );
  const total = a.price_uzs * 2 + b.price_uzs;
  return {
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
}

const work = mkdtempSync(join(tmpdir(), 'tulpor-bench-pg-'));
const dataDir = join(work, 'sqlite');
const pgDataDir = join(work, 'pg-a');
const pgDataDir2 = join(work, 'pg-b');
const clusterDir = join(work, 'cluster');
const servers = [];
let ownCluster = false;
try {
  let serverUrl = process.env.TULPOR_BENCH_PG_URL;
  if (!serverUrl) {
    if (!existsSync('scripts/pg-test-cluster.sh')) throw new Error('no scripts/pg-test-cluster.sh and no TULPOR_BENCH_PG_URL');
    serverUrl = run('scripts/pg-test-cluster.sh', ['start', clusterDir], 'the PostgreSQL cluster').trim().split('\n').pop();
    ownCluster = true;
  }
  const database = `bench_${process.pid}`;
  run('psql', [serverUrl, '-q', '-c', `CREATE DATABASE ${database}`], 'createdb');
  const pgUrl = `${serverUrl.slice(0, serverUrl.lastIndexOf('/') + 1)}${database}`;

  // The same data in both stores.
  await stopServer(await startServer(dataDir, ['--demo']));
  const dbFile = join(dataDir, 'tulpor.db');
  const clinicId = sqlite(dbFile, "SELECT id FROM clinics WHERE name = 'Demo klinika' LIMIT 1;").trim();
  seedPatients(dbFile, clinicId, PATIENTS);
  const t0 = Date.now();
  run(`${process.env.TULPOR_BUILD_DIR ?? 'build'}/bin/tulpor-server`, ['copy-store', '--from', `sqlite:${dbFile}`, '--to', pgUrl], 'copy-store');
  console.log(`postgresql: ${PATIENTS} patients seeded, the store copied into PostgreSQL in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  const phoneQuery = sqlite(dbFile, "SELECT substr(phone, 1, 13) FROM patients WHERE id = 'bench-031337';").trim();

  const lite = await startServer(dataDir);
  servers.push(lite);
  const pg = await startServer(pgDataDir, ['--database-url', pgUrl]);
  servers.push(pg);
  // Sign-in reads the demo passwords from the data folder.
  for (const dir of [pgDataDir, pgDataDir2]) {
    run('mkdir', ['-p', dir], 'mkdir');
    run('cp', [join(dataDir, 'demo-accounts.json'), dir], 'copy');
  }

  const measure = async (server, dir, engine) => {
    const api = client(server.port, CLIENTS);
    const token = await signIn(api, dir, 'receptionist');
    const search = (q) => async () => {
      const r = await api.request('GET', `/api/v1/patients?q=${encodeURIComponent(q)}`, { token });
      if (r.status !== 200 || r.body.total < 1) throw new Error(`search ${q}: ${r.status} ${JSON.stringify(r.body)}`);
    };
    const health = () => ok(api.request('GET', '/api/v1/health'), 'health');
    const healthS = await medianSeconds(health, SEARCHES);
    const nameS = await medianSeconds(search(NAME_QUERY), SEARCHES);
    const phoneS = await medianSeconds(search(phoneQuery), SEARCHES);
    await openDemoShift(api, dir, token);
    const body = await checkoutBody(api, token);
    const checkout = () => api.request('POST', '/api/v1/reception/checkout', { token, body });
    await checkoutRate(`${engine} warm-up`, checkout, 20, 1);
    const one = await checkoutRate(`${engine}, 1 connection`, checkout, CHECKOUTS, 1);
    const many = await checkoutRate(`${engine}, ${CLIENTS} connections`, checkout, CHECKOUTS, CLIENTS);
    return { api, token, body, healthS, nameS, phoneS, one, many };
  };
  const a = await measure(lite, dataDir, 'SQLite');
  const b = await measure(pg, pgDataDir, 'PostgreSQL');
  a.api.close();

  // A second instance on the same database: 4 + 4 connections against 8 to one.
  const pg2 = await startServer(pgDataDir2, ['--database-url', pgUrl]);
  servers.push(pg2);
  const api2 = client(pg2.port, CLIENTS / 2);
  const token2 = await signIn(api2, pgDataDir2, 'receptionist');
  const apiHalf = client(pg.port, CLIENTS / 2);
  const viaOne = () => b.api.request('POST', '/api/v1/reception/checkout', { token: b.token, body: b.body });
  const viaTwo = (k) =>
    k % 2 === 0
      ? apiHalf.request('POST', '/api/v1/reception/checkout', { token: b.token, body: b.body })
      : api2.request('POST', '/api/v1/reception/checkout', { token: token2, body: b.body });
  const oneInstance = await checkoutRate(`PostgreSQL, one instance, ${CLIENTS} connections`, viaOne, CHECKOUTS, CLIENTS);
  const twoInstances = await checkoutRate(`PostgreSQL, two instances, ${CLIENTS / 2} + ${CLIENTS / 2} connections`, viaTwo, CHECKOUTS, CLIENTS);
  b.api.close();
  api2.close();
  apiHalf.close();

  const f = (x) => x.toFixed(2);
  console.log(`postgresql: search "${NAME_QUERY}": PostgreSQL / SQLite = ${f(b.nameS / a.nameS)} (each / its health round trip: ${f(b.nameS / b.healthS)}, ${f(a.nameS / a.healthS)})`);
  console.log(`postgresql: search phone "${phoneQuery}": PostgreSQL / SQLite = ${f(b.phoneS / a.phoneS)} (each / its health round trip: ${f(b.phoneS / b.healthS)}, ${f(a.phoneS / a.healthS)})`);
  console.log(`postgresql: checkouts per second, 1 connection: PostgreSQL / SQLite = ${f(b.one / a.one)}`);
  console.log(`postgresql: checkouts per second, ${CLIENTS} connections: PostgreSQL / SQLite = ${f(b.many / a.many)}`);
  console.log(`postgresql: checkouts per second, ${CLIENTS} connections: two instances / one instance = ${f(twoInstances / oneInstance)}`);
  for (const [label, n] of Object.entries(busy))
    if (n > 0) console.log(`postgresql: ${label}: ${n} checkouts answered 503 STORE_BUSY (left out of its rate)`);
} finally {
  for (const s of servers) await stopServer(s);
  if (ownCluster) spawnSync('scripts/pg-test-cluster.sh', ['stop', clusterDir]);
  rmSync(work, { recursive: true, force: true });
}
