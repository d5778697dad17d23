// Patient search on 100 000 patients of one clinic. A demo store is made by the server, stopped,
// filled with 100 000 patients straight into its SQLite file (the migrations' triggers index them
// as they go in), and served again. Timed, one request at a time on one kept-alive connection:
//   GET /api/v1/patients?q=<name part>   and   ?q=<phone digits>
// against two references measured in the same run:
//   - a bare GET /api/v1/health round trip (what any request costs), and
//   - the same two SQL statements the server runs (count + page), in the sqlite3 shell on the
//     same file (what the database itself needs);
// plus, for what the trigram index buys, the plain LIKE scan of the clinic's patients in the
// sqlite3 shell against the indexed statement.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { client, medianSeconds, signIn, startServer, stopServer } from './lib/server.mjs';
import { lit, seedPatients, sqlite } from './lib/patients.mjs';

const PATIENTS = 100_000;
const REQUESTS = 200;
const SHELL_REPEATS = 100;
const SCAN_REPEATS = 10; // the scan reads every patient; fewer runs give a steady figure
const NAME_QUERY = 'rustamov ulug';

function digitsOf(text) {
  return text.replace(/\D/g, '');
}

// The statements of server/src/api/patients/search.cpp for a query of three characters or more.
// The seeded names are ASCII, so toLowerCase() is the server's search_fold here.
function serverStatements(clinicId, q) {
  const digits = digitsOf(q);
  const words = q.toLowerCase().split(/[ \t]+/).filter(Boolean);
  const phrase = (column, text) => `${column} : "${text.replaceAll('"', '""')}"`;
  let match = `(${words.filter((w) => [...w].length >= 3).map((w) => phrase('search_name', w)).join(' AND ')})`;
  if (digits) match += ` OR ${phrase('phone_digits', digits)}`;
  const pattern = (text) => `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
  const like = (text) => lit(pattern(text));
  const patterns = lit(JSON.stringify(words.map(pattern)));
  const where = ` FROM patients WHERE +clinic_id = ${lit(clinicId)} AND archived_at IS NULL AND (NOT EXISTS (SELECT 1 FROM json_each(${patterns}) w WHERE patients.search_name NOT LIKE w.value ESCAPE '\\') OR (${lit(digits)} <> '' AND phone_digits LIKE ${like(digits)} ESCAPE '\\')) AND id IN (SELECT k.patient_id FROM patient_search_keys k WHERE k.doc IN (SELECT rowid FROM patient_search WHERE patient_search MATCH ${lit(match)}))`;
  return [
    `SELECT count(*)${where};`,
    `SELECT id, full_name, last_name, phone, dob${where} ORDER BY full_name COLLATE NOCASE, id LIMIT 20 OFFSET 0;`,
  ];
}

// The same search without the trigram index: the clinic's name index read row by row with LIKE.
function scanStatements(clinicId, q) {
  const digits = digitsOf(q);
  const like = (text) => lit(`%${text}%`);
  const where = ` FROM patients WHERE clinic_id = ${lit(clinicId)} AND archived_at IS NULL AND (search_name LIKE ${like(q.toLowerCase())} OR (${lit(digits)} <> '' AND phone_digits LIKE ${like(digits)}))`;
  return [
    `SELECT count(*)${where};`,
    `SELECT id, full_name, last_name, phone, dob${where} ORDER BY full_name COLLATE NOCASE, id LIMIT 20 OFFSET 0;`,
  ];
}

// Seconds one run of `statements` takes inside the sqlite3 shell: the shell runs them
// `repeats` times, and the same shell running as many empty statements is taken off.
function shellSeconds(dbFile, statements, repeats = SHELL_REPEATS) {
  const wall = (script) => {
    const t0 = process.hrtime.bigint();
    sqlite(dbFile, script);
    return Number(process.hrtime.bigint() - t0) / 1e9;
  };
  const samples = [];
  for (let round = 0; round < 3; round++) {
    const work = wall(Array(repeats).fill(statements.join('\n')).join('\n'));
    const empty = wall(Array(repeats * statements.length).fill('SELECT 1;').join('\n'));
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
  seedPatients(dbFile, clinicId, PATIENTS);
  const count = sqlite(dbFile, `SELECT count(*) FROM patients WHERE clinic_id = ${lit(clinicId)};`).trim();
  console.log(`patient-search: ${count} patients seeded in ${((Date.now() - t0) / 1000).toFixed(1)} s`);

  // A part of one seeded number as a desk types it: "+998 9X NNN N".
  const PHONE_QUERY = sqlite(dbFile, "SELECT substr(phone, 1, 13) FROM patients WHERE id = 'bench-031337';").trim();

  server = await startServer(dataDir);
  const api = client(server.port, 1);
  const token = await signIn(api, dataDir, 'receptionist');
  const search = (q) => async () => {
    const r = await api.request('GET', `/api/v1/patients?q=${encodeURIComponent(q)}`, { token });
    if (r.status !== 200 || r.body.total < 1) throw new Error(`search ${q}: ${r.status} ${JSON.stringify(r.body)}`);
  };
  const health = async () => {
    const r = await api.request('GET', '/api/v1/health');
    if (r.status !== 200) throw new Error(`health: ${r.status}`);
  };

  const healthS = await medianSeconds(health, REQUESTS);
  const nameS = await medianSeconds(search(NAME_QUERY), REQUESTS);
  const phoneS = await medianSeconds(search(PHONE_QUERY), REQUESTS);
  api.close();

  const nameShell = shellSeconds(dbFile, serverStatements(clinicId, NAME_QUERY));
  const phoneShell = shellSeconds(dbFile, serverStatements(clinicId, PHONE_QUERY));
  const nameScan = shellSeconds(dbFile, scanStatements(clinicId, NAME_QUERY), SCAN_REPEATS);
  const phoneScan = shellSeconds(dbFile, scanStatements(clinicId, PHONE_QUERY), SCAN_REPEATS);

  const ratio = (a, b) => (a / b).toFixed(2);
  console.log(`patient-search: name "${NAME_QUERY}": server search / health round trip = ${ratio(nameS, healthS)}`);
  console.log(`patient-search: name: server search / same SQL in sqlite3 = ${ratio(nameS, nameShell)}`);
  console.log(`patient-search: phone "${PHONE_QUERY}": server search / health round trip = ${ratio(phoneS, healthS)}`);
  console.log(`patient-search: phone: server search / same SQL in sqlite3 = ${ratio(phoneS, phoneShell)}`);
  console.log(`patient-search: sqlite3 LIKE scan / trigram index: name = ${ratio(nameScan, nameShell)}, phone = ${ratio(phoneScan, phoneShell)}`);
} finally {
  if (server) await stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
}
