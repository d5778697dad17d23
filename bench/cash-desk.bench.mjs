// The cash desk's figures on a clinic with 1 000 000 ledger postings. A demo store is made by the
// server, a reception shift opened, the server stopped; then 1 000 000 postings (2 000 000
// entries: checkouts in cash and by card, refunds, checkouts left as debt) spread over the last
// 40 days go straight into its SQLite file, today's on the open shift. Served again, timed one
// request at a time on one kept-alive connection (median of 9 after a warm-up):
//   GET /api/v1/cashier/kpis        and   GET /api/v1/shifts/day-report
// each against one hand-written SQL statement computing the same sums, run in the sqlite3 shell
// on the same file in the same run (what the database work itself needs).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { client, medianSeconds, signIn, startServer, stopServer } from './lib/server.mjs';
import { lit, sqlite } from './lib/patients.mjs';
import { openDemoShift } from './lib/desk.mjs';

const POSTINGS = 1_000_000;
// Each figure reads hundreds of thousands of entries: few runs give a steady median.
const REQUESTS = Number(process.env.CASH_DESK_BENCH_REQUESTS ?? 9);
const SHELL_REPEATS = 2;
const DAY_MS = 86_400_000;
const TASHKENT_MS = 5 * 3_600_000;

// Bounds of a Tashkent calendar day (UTC+5) as the stored ISO moments.
function tashkentDay(offsetDays = 0) {
  const local = new Date(Math.floor((Date.now() + TASHKENT_MS) / DAY_MS) * DAY_MS + offsetDays * DAY_MS);
  const from = new Date(local.getTime() - TASHKENT_MS).toISOString();
  const to = new Date(local.getTime() + DAY_MS - TASHKENT_MS).toISOString();
  const monthStart = new Date(Date.UTC(local.getUTCFullYear(), local.getUTCMonth(), 1) - TASHKENT_MS).toISOString();
  return { date: local.toISOString().slice(0, 10), from, to, monthStart };
}

function seed(dbFile, clinicId, shiftId, today) {
  // Posting x happens x·(40 days / POSTINGS) before now: kind, method and amount follow x.
  const span = 40 * DAY_MS;
  sqlite(
    dbFile,
    `PRAGMA journal_mode = WAL;
BEGIN;
CREATE TEMP TABLE n AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < ${POSTINGS}) SELECT x,
  strftime('%Y-%m-%dT%H:%M:%fZ', ${Date.now() / 1000} - x * ${span / 1000 / POSTINGS}, 'unixepoch') AS at,
  CASE WHEN x % 10 = 0 THEN 'refund' ELSE 'payment' END AS kind,
  CASE WHEN x % 50 = 1 THEN 'debt' WHEN x % 3 = 0 THEN 'card' ELSE 'cash' END AS method,
  1000 * (x % 97 + 1) AS a FROM c;
INSERT INTO ledger_postings (id, clinic_id, register, shift_id, kind, method, ref_type, ref_id, reason, author_id, author_name, created_at, reverses_posting_id)
  SELECT 'bp-' || x, ${lit(clinicId)}, 'reception', CASE WHEN at >= ${lit(today.from)} THEN ${lit(shiftId)} END, kind, method,
    'patient', 'bench-patient-' || (x % 1000), NULL, NULL, 'Bench', at, NULL FROM n;
INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs)
  SELECT 'bp-' || x, ${lit(clinicId)}, 'revenue', CASE WHEN kind = 'refund' THEN a ELSE -a END FROM n;
INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs)
  SELECT 'bp-' || x, ${lit(clinicId)}, CASE method WHEN 'debt' THEN 'patient_debt:bench-patient-' || (x % 1000)
    WHEN 'card' THEN 'provider:card' ELSE 'drawer:reception' END, CASE WHEN kind = 'refund' THEN -a ELSE a END FROM n;
COMMIT;
ANALYZE;`,
    false,
  );
}

// The figures of GET /cashier/kpis for the reception register, in one statement.
function kpisSql(clinicId, today, yesterday) {
  const c = lit(clinicId);
  const takings = `p.kind IN ('payment', 'refund', 'deposit', 'adjustment', 'void', 'deposit_withdrawal') AND (e.account = 'drawer:reception' OR e.account LIKE 'provider:%')`;
  return `SELECT
 (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id
   WHERE p.shift_id IN (SELECT id FROM shifts WHERE clinic_id = ${c} AND register = 'reception' AND status = 'open') AND ${takings}),
 (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id
   WHERE p.clinic_id = ${c} AND p.register = 'reception' AND p.created_at >= ${lit(today.from)} AND p.created_at < ${lit(today.to)} AND ${takings}),
 (SELECT coalesce(sum(e.amount_uzs), 0) FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id
   WHERE p.clinic_id = ${c} AND p.register = 'reception' AND p.created_at >= ${lit(yesterday.from)} AND p.created_at < ${lit(yesterday.to)} AND ${takings}),
 (SELECT coalesce(-sum(CASE WHEN p.kind <> 'refund' THEN e.amount_uzs END), 0) || ' ' || coalesce(sum(CASE WHEN p.kind = 'refund' THEN e.amount_uzs END), 0)
   FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id
   WHERE p.clinic_id = ${c} AND p.register = 'reception' AND e.account = 'revenue' AND p.created_at >= ${lit(today.monthStart)} AND p.created_at < ${lit(today.to)}),
 (SELECT coalesce(sum(d), 0) FROM (SELECT sum(amount_uzs) AS d FROM ledger_entries WHERE clinic_id = ${c} AND account >= 'patient_debt:' AND account < 'patient_debt;' GROUP BY account HAVING sum(amount_uzs) > 0));`;
}

// The sums of GET /shifts/day-report: takings and refunds by method over the day, in one statement.
function dayReportSql(clinicId, today) {
  return `SELECT CASE WHEN e.account LIKE 'provider:%' THEN substr(e.account, 10) ELSE 'cash' END AS m,
 sum(CASE WHEN p.kind NOT IN ('refund', 'deposit_withdrawal') THEN e.amount_uzs ELSE 0 END),
 -sum(CASE WHEN p.kind IN ('refund', 'deposit_withdrawal') THEN e.amount_uzs ELSE 0 END)
FROM ledger_postings p JOIN ledger_entries e ON e.posting_id = p.id
WHERE p.clinic_id = ${lit(clinicId)} AND p.created_at >= ${lit(today.from)} AND p.created_at < ${lit(today.to)}
 AND (e.account = 'drawer:' || p.register OR e.account LIKE 'provider:%') GROUP BY 1;`;
}

// Seconds one run of `statement` takes in the sqlite3 shell (the shell's own start taken off).
function shellSeconds(dbFile, statement) {
  const wall = (script) => {
    const t0 = process.hrtime.bigint();
    sqlite(dbFile, script);
    return Number(process.hrtime.bigint() - t0) / 1e9;
  };
  const samples = [];
  for (let round = 0; round < 3; round++) {
    const work = wall(Array(SHELL_REPEATS).fill(statement).join('\n'));
    const empty = wall(Array(SHELL_REPEATS).fill('SELECT 1;').join('\n'));
    samples.push(Math.max(work - empty, 1e-9) / SHELL_REPEATS);
  }
  samples.sort((a, b) => a - b);
  return samples[1];
}

const dataDir = mkdtempSync(join(tmpdir(), 'tulpor-bench-'));
const dbFile = join(dataDir, 'tulpor.db');
let server;
try {
  server = await startServer(dataDir, ['--demo']);
  {
    const api = client(server.port, 1);
    await openDemoShift(api, dataDir, await signIn(api, dataDir, 'receptionist'));
    api.close();
  }
  await stopServer(server);
  server = undefined;
  const clinicId = sqlite(dbFile, "SELECT id FROM clinics WHERE name = 'Demo klinika' LIMIT 1;").trim();
  const shiftId = sqlite(dbFile, "SELECT id FROM shifts WHERE status = 'open' AND register = 'reception' LIMIT 1;").trim();
  const today = tashkentDay(0);
  const yesterday = tashkentDay(-1);
  const t0 = Date.now();
  seed(dbFile, clinicId, shiftId, today);
  const count = sqlite(dbFile, 'SELECT count(*) FROM ledger_postings;').trim();
  console.log(`cash-desk: ${count} ledger postings seeded in ${((Date.now() - t0) / 1000).toFixed(1)} s`);

  server = await startServer(dataDir);
  const api = client(server.port, 1);
  const token = await signIn(api, dataDir, 'cashier');
  const timed = (path) => async () => {
    const r = await api.request('GET', path, { token });
    if (r.status !== 200) throw new Error(`${path}: ${r.status} ${JSON.stringify(r.body)}`);
    return r.body;
  };
  // The server's figures and the statement's agree before either is timed.
  const kpis = await timed('/api/v1/cashier/kpis')();
  const [active, todayTotal, , month, owed] = sqlite(dbFile, kpisSql(clinicId, today, yesterday)).trim().split('|');
  const [revenue] = month.split(' ');
  if (kpis.today !== Number(active) || kpis.today_total !== Number(todayTotal) || kpis.month_revenue !== Number(revenue))
    throw new Error(`kpis differ from the statement: ${JSON.stringify(kpis)} vs ${active} ${todayTotal} ${month} ${owed}`);

  const health = async () => {
    const r = await api.request('GET', '/api/v1/health');
    if (r.status !== 200) throw new Error(`health: ${r.status}`);
  };
  const healthS = await medianSeconds(health, REQUESTS);
  const kpisS = await medianSeconds(timed('/api/v1/cashier/kpis'), REQUESTS);
  const dayS = await medianSeconds(timed(`/api/v1/shifts/day-report?date=${today.date}`), REQUESTS);
  api.close();
  const kpisShell = shellSeconds(dbFile, kpisSql(clinicId, today, yesterday));
  const dayShell = shellSeconds(dbFile, dayReportSql(clinicId, today));

  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(`cash-desk: cashier.kpis / one hand-written statement in sqlite3 = ${ratio(kpisS, kpisShell)}`);
  console.log(`cash-desk: shifts.dayReport / one hand-written statement in sqlite3 = ${ratio(dayS, dayShell)}`);
  console.log(`cash-desk: cashier.kpis / health round trip = ${ratio(kpisS, healthS)}; shifts.dayReport / health round trip = ${ratio(dayS, healthS)}`);
} finally {
  if (server) await stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
}
