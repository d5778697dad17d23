// The journal feed on 1 000 000 journal rows of one clinic. A demo store is made by the server,
// stopped, filled with 1 000 000 ledger postings (each with its two entries) straight into its
// SQLite file, and served again. Timed, one request at a time on one kept-alive connection:
//   GET /api/v1/journal/feed?limit=300                       (the first page)
//   GET /api/v1/journal/feed?limit=300&before=<cursor>       (a page 900 000 rows deep)
// against one indexed SQL query on the same file in the same run (the keyset page of the
// postings, newest first, in the sqlite3 shell), and a bare GET /api/v1/health round trip.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { client, medianSeconds, signIn, startServer, stopServer } from './lib/server.mjs';
import { lit, sqlite } from './lib/patients.mjs';

const ROWS = 1_000_000;
const DEEP = 100_000; // the cursor's posting: 900 000 rows below the newest
const REQUESTS = 100;
const SHELL_REPEATS = 50;

function shellSeconds(dbFile, statement, repeats = SHELL_REPEATS) {
  const wall = (script) => {
    const t0 = process.hrtime.bigint();
    sqlite(dbFile, script);
    return Number(process.hrtime.bigint() - t0) / 1e9;
  };
  const samples = [];
  for (let round = 0; round < 3; round++) {
    const work = wall(Array(repeats).fill(statement).join('\n'));
    const empty = wall(Array(repeats).fill('SELECT 1;').join('\n'));
    samples.push(Math.max(work - empty, 1e-9) / repeats);
  }
  samples.sort((a, b) => a - b);
  return samples[1];
}

const dataDir = mkdtempSync(join(tmpdir(), 'tulpor-bench-'));
const dbFile = join(dataDir, 'tulpor.db');
let server;
try {
  await stopServer(await startServer(dataDir, ['--demo']));
  const clinicId = sqlite(dbFile, "SELECT id FROM clinics WHERE name = 'Demo klinika' LIMIT 1;").trim();
  const t0 = Date.now();
  sqlite(
    dbFile,
    `BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS})
INSERT INTO ledger_postings (id, clinic_id, register, kind, method, ref_type, reason, author_name, created_at)
SELECT printf('bench-%07d', i), ${lit(clinicId)}, 'reception', 'payment', 'cash', 'patient', 'Qarz to''lovi', 'Bench',
       strftime('%Y-%m-%dT%H:%M:%fZ', '2025-01-01', '+' || (i * 20) || ' seconds') FROM n;
INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs)
SELECT id, clinic_id, 'drawer:reception', 10000 FROM ledger_postings WHERE id LIKE 'bench-%';
INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs)
SELECT id, clinic_id, 'revenue', -10000 FROM ledger_postings WHERE id LIKE 'bench-%';
COMMIT;
ANALYZE;`,
    false,
  );
  console.log(`journal-feed: ${ROWS} postings seeded in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  const deepAt = sqlite(dbFile, `SELECT created_at FROM ledger_postings WHERE id = 'bench-${String(DEEP).padStart(7, '0')}';`).trim();
  const cursor = `${deepAt}|p:bench-${String(DEEP).padStart(7, '0')}`;

  server = await startServer(dataDir);
  const api = client(server.port, 1);
  const token = await signIn(api, dataDir, 'clinic_owner');
  const page = (query) => async () => {
    const r = await api.request('GET', `/api/v1/journal/feed?limit=300${query}`, { token });
    if (r.status !== 200 || r.body.length !== 300) throw new Error(`feed: ${r.status} ${JSON.stringify(r.body).slice(0, 200)}`);
  };
  const health = async () => {
    const r = await api.request('GET', '/api/v1/health');
    if (r.status !== 200) throw new Error(`health: ${r.status}`);
  };
  const healthS = await medianSeconds(health, REQUESTS);
  const firstS = await medianSeconds(page(''), REQUESTS);
  const deepS = await medianSeconds(page(`&before=${encodeURIComponent(cursor)}`), REQUESTS);
  api.close();

  const select = `SELECT p.id, p.created_at, p.kind, p.ref_type, p.ref_id, p.method, p.reason, p.author_name FROM ledger_postings p WHERE p.clinic_id = ${lit(clinicId)}`;
  const firstSql = shellSeconds(dbFile, `${select} ORDER BY p.created_at DESC, p.id DESC LIMIT 300;`);
  const deepSql = shellSeconds(
    dbFile,
    `${select} AND (p.created_at < ${lit(deepAt)} OR (p.created_at = ${lit(deepAt)} AND p.id < 'bench-${String(DEEP).padStart(7, '0')}')) ORDER BY p.created_at DESC, p.id DESC LIMIT 300;`,
  );
  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(`journal-feed: first page: server feed / one indexed SQL query in sqlite3 = ${ratio(firstS, firstSql)}`);
  console.log(`journal-feed: deep page (900 000 rows down): server feed / one indexed SQL query = ${ratio(deepS, deepSql)}`);
  console.log(`journal-feed: deep page / first page (server) = ${ratio(deepS, firstS)}`);
  console.log(`journal-feed: first page / health round trip = ${ratio(firstS, healthS)}`);
} finally {
  if (server) await stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
}
