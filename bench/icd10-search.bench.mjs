// The ICD-10 search. In process (bin/tulpor-icd10-bench): the server's search over a fixed list of
// 35 queries (codes, Uzbek in Latin and Cyrillic letters, Russian, English, two-letter prefixes),
// 200 rounds, against a plain indexed SQLite lookup of the same data in the same process (one
// prefix range of the query's first word or code through an index, LIMIT 15). Over HTTP: the same
// queries as GET /api/v1/icd10/search?limit=15 on one kept-alive connection against a bare
// GET /api/v1/health round trip on the same connection. Figures are ratios; p50 and p99 each.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildDir, client, signIn, startServer, stopServer } from './lib/server.mjs';

const QUERIES = [
  'E11', 'e11.9', 'I10', 'J06', 'K35', 'A0', 'Z', 'M54.5',
  'qandli diabet', 'gipertoniya', 'zotiljam', "bosh og'rig'i", "o'tkir", 'yurak', 'buyrak', 'infeksiya',
  'қандли', 'юрак', 'ўткир',
  'диабет', 'пневмония', 'гипертензия', 'острый бронхит', 'инфекция', 'боль', 'перелом',
  'diabetes', 'pneumonia', 'hypertension', 'acute bronchitis', 'fracture', 'pain',
  'bo', 'ос', 'ac',
];
const ROUNDS = 20;

function percentiles(samples) {
  const s = [...samples].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))];
  return { p50: at(0.5), p99: at(0.99) };
}

async function timed(fn) {
  const t0 = process.hrtime.bigint();
  await fn();
  return Number(process.hrtime.bigint() - t0) / 1e3; // microseconds
}

const inProcess = JSON.parse(execFileSync(`${buildDir}/bin/tulpor-icd10-bench`, ['200'], { encoding: 'utf8' }));
console.log(`icd10 in process (${inProcess.entries} entries, ${inProcess.queries} queries x ${inProcess.rounds}):`);
console.log(`  search / indexed SQL lookup  p50 ${(inProcess.search_p50_us / inProcess.sql_p50_us).toFixed(2)}  p99 ${(inProcess.search_p99_us / inProcess.sql_p99_us).toFixed(2)}`);
console.log(`  (search p99 ${(inProcess.search_p99_us / 1000).toFixed(3)} ms on this machine now; the goal is under 5 ms)`);

const dataDir = mkdtempSync(join(tmpdir(), 'tulpor-bench-'));
let server;
try {
  await stopServer(await startServer(dataDir, ['--demo']));
  server = await startServer(dataDir);
  const api = client(server.port);
  const token = await signIn(api, dataDir, 'doctor');
  const search = [];
  const health = [];
  for (let round = -1; round < ROUNDS; round++) {
    for (const q of QUERIES) {
      const path = `/api/v1/icd10/search?q=${encodeURIComponent(q)}&limit=15`;
      const s = await timed(async () => {
        const r = await api.request('GET', path, { token });
        if (r.status !== 200) throw new Error(`${path}: ${r.status}`);
      });
      const h = await timed(() => api.request('GET', '/api/v1/health'));
      if (round >= 0) {
        search.push(s);
        health.push(h);
      }
    }
  }
  api.close();
  const s = percentiles(search);
  const h = percentiles(health);
  console.log(`icd10 over HTTP (${QUERIES.length} queries x ${ROUNDS}):`);
  console.log(`  search round trip / health round trip  p50 ${(s.p50 / h.p50).toFixed(2)}  p99 ${(s.p99 / h.p99).toFixed(2)}`);
  console.log(`  (search round trip p99 ${(s.p99 / 1000).toFixed(3)} ms on this machine now)`);
} finally {
  if (server) await stopServer(server);
  rmSync(dataDir, { recursive: true, force: true });
}
