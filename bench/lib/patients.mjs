// Patients for the benchmarks: 20 family names x 20 given names x 10 patronymics with phone
// numbers spread over the operators, seeded straight into a demo store's SQLite file.
import { spawnSync } from 'node:child_process';

export function sqlite(dbFile, script, readonly = true) {
  const args = readonly ? ['-readonly', dbFile] : [dbFile];
  const r = spawnSync('sqlite3', args, { input: script, encoding: 'utf8', maxBuffer: 64 << 20 });
  if (r.error) throw new Error(`sqlite3: ${r.error.message} (install the Debian package sqlite3)`);
  if (r.status !== 0) throw new Error(`sqlite3 failed: ${r.stderr}`);
  return r.stdout;
}

export const lit = (text) => `'${String(text).replaceAll("'", "''")}'`;

// 20 family names x 20 given names x 10 patronymics; phone numbers spread over the operators.
function seedScript(clinicId, PATIENTS) {
  const list = (items) => items.map((v, k) => `(${k}, ${lit(v)})`).join(', ');
  const last = ['Karimov', 'Rahimov', 'Toshmatov', 'Abdullayev', 'Yusupov', 'Ergashev', 'Saidov', 'Nazarov',
    'Qodirov', 'Sobirov', 'Mirzayev', 'Aliyev', 'Hasanov', 'Xolmatov', "Jo'rayev", 'Ismoilov', 'Tursunov',
    'Rustamov', 'Umarov', 'Murodov'];
  const first = ['Aziz', 'Sardor', 'Dilshod', 'Jasur', 'Akmal', 'Bekzod', 'Nodir', 'Otabek', 'Botir', 'Shahzod',
    'Anvar', 'Javohir', 'Zafar', 'Sherzod', 'Farrux', "Ulug'bek", 'Kamol', 'Doniyor', 'Sanjar', 'Temur'];
  const middle = ['Anvarovich', 'Baxtiyorovich', 'Rustamovich', 'Olimovich', 'Ilhomovich', 'Shavkatovich',
    'Erkinovich', 'Tohirovich', 'Azizovich', 'Karimovich'];
  return `
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PATIENTS}),
  l(k, v) AS (VALUES ${list(last)}),
  f(k, v) AS (VALUES ${list(first)}),
  m(k, v) AS (VALUES ${list(middle)}),
  p(i, last, first, middle, a, b, c, d) AS (
    SELECT i, l.v, f.v, m.v, 90 + i % 10, (i * 7919) % 1000, (i * 31) % 100, (i / 7) % 100
      FROM n JOIN l ON l.k = i % 20 JOIN f ON f.k = (i / 20) % 20 JOIN m ON m.k = (i / 400) % 10)
INSERT INTO patients (id, clinic_id, full_name, search_name, last_name, first_name, patronymic, phone, phone_digits)
SELECT printf('bench-%06d', i), ${lit(clinicId)}, last || ' ' || first || ' ' || middle,
       lower(last || ' ' || first || ' ' || middle), last, first, middle,
       printf('+998 %d %03d %02d %02d', a, b, c, d), printf('998%d%03d%02d%02d', a, b, c, d)
  FROM p;
COMMIT;
`;
}

// `count` patients of the clinic written straight into its SQLite file in one transaction (the
// migrations' triggers index them as they go in).
export function seedPatients(dbFile, clinicId, count) {
  sqlite(dbFile, seedScript(clinicId, count), false);
}
