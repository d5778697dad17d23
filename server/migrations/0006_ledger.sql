-- The money ledger and the cash shifts that book to it (docs/ledger.md names the accounts).
--
-- A posting is one money movement; its entries move signed whole so'm between accounts and sum
-- to zero. Postings and entries are append-only: triggers refuse every UPDATE and DELETE, so a
-- correction is a new posting (`reverses_posting_id` names the posting it cancels).

CREATE TABLE ledger_postings (
  id                  TEXT PRIMARY KEY NOT NULL,
  clinic_id           TEXT NOT NULL REFERENCES clinics (id),
  register            TEXT NOT NULL CHECK (register IN ('reception', 'inpatient')),
  shift_id            TEXT REFERENCES shifts (id),
  kind                TEXT NOT NULL CHECK (length(kind) BETWEEN 1 AND 64),
  method              TEXT,
  ref_type            TEXT,
  ref_id              TEXT,
  reason              TEXT,
  author_id           TEXT,
  author_name         TEXT,
  created_at          TEXT NOT NULL,
  reverses_posting_id TEXT REFERENCES ledger_postings (id)
);
CREATE INDEX ledger_postings_clinic_time ON ledger_postings (clinic_id, register, created_at);
CREATE INDEX ledger_postings_shift ON ledger_postings (shift_id) WHERE shift_id IS NOT NULL;
CREATE INDEX ledger_postings_ref ON ledger_postings (clinic_id, ref_type, ref_id);
-- A posting is reversed at most once.
CREATE UNIQUE INDEX ledger_postings_reversal ON ledger_postings (reverses_posting_id)
  WHERE reverses_posting_id IS NOT NULL;

CREATE TABLE ledger_entries (
  id         INTEGER PRIMARY KEY,
  posting_id TEXT NOT NULL REFERENCES ledger_postings (id),
  clinic_id  TEXT NOT NULL REFERENCES clinics (id),
  account    TEXT NOT NULL CHECK (length(account) BETWEEN 1 AND 128),
  amount_uzs INTEGER NOT NULL CHECK (typeof(amount_uzs) = 'integer' AND amount_uzs <> 0)
);
CREATE INDEX ledger_entries_posting ON ledger_entries (posting_id);
CREATE INDEX ledger_entries_account ON ledger_entries (clinic_id, account);

CREATE TRIGGER ledger_postings_no_update BEFORE UPDATE ON ledger_postings
BEGIN SELECT RAISE(ABORT, 'ledger postings are append-only'); END;
CREATE TRIGGER ledger_postings_no_delete BEFORE DELETE ON ledger_postings
BEGIN SELECT RAISE(ABORT, 'ledger postings are append-only'); END;
CREATE TRIGGER ledger_entries_no_update BEFORE UPDATE ON ledger_entries
BEGIN SELECT RAISE(ABORT, 'ledger entries are append-only'); END;
CREATE TRIGGER ledger_entries_no_delete BEFORE DELETE ON ledger_entries
BEGIN SELECT RAISE(ABORT, 'ledger entries are append-only'); END;

-- Cash shifts. At most one open shift per clinic and register (the partial unique index). The
-- figures of a closed shift (expected, counted, difference) are fixed at closing.
CREATE TABLE shifts (
  id                TEXT PRIMARY KEY NOT NULL,
  clinic_id         TEXT NOT NULL REFERENCES clinics (id),
  register          TEXT NOT NULL CHECK (register IN ('reception', 'inpatient')),
  status            TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'closed', 'reconciled')),
  operator_id       TEXT NOT NULL REFERENCES shift_operators (id),
  schedule_id       TEXT REFERENCES shift_schedules (id),
  opened_via        TEXT,
  opened_by         TEXT REFERENCES users (id),
  opened_at         TEXT NOT NULL,
  opening_cash_uzs  INTEGER NOT NULL DEFAULT 0 CHECK (opening_cash_uzs >= 0),
  closed_at         TEXT,
  closed_by         TEXT REFERENCES users (id),
  expected_cash_uzs INTEGER,
  actual_cash_uzs   INTEGER CHECK (actual_cash_uzs IS NULL OR actual_cash_uzs >= 0),
  cash_diff_uzs     INTEGER,
  closing_notes     TEXT,
  CHECK ((status = 'open') = (closed_at IS NULL)),
  CHECK (status = 'open' OR (expected_cash_uzs IS NOT NULL AND actual_cash_uzs IS NOT NULL
                             AND cash_diff_uzs = actual_cash_uzs - expected_cash_uzs))
);
CREATE UNIQUE INDEX shifts_one_open ON shifts (clinic_id, register) WHERE status = 'open';
CREATE INDEX shifts_clinic_opened ON shifts (clinic_id, opened_at);
CREATE INDEX shifts_clinic_closed ON shifts (clinic_id, closed_at) WHERE closed_at IS NOT NULL;

-- PIN passes: a signed-in session proved the active shift's operator PIN; the pass lets that
-- session do one guarded operation on that shift within a minute.
CREATE TABLE shift_pin_passes (
  id         TEXT PRIMARY KEY NOT NULL,
  clinic_id  TEXT NOT NULL REFERENCES clinics (id),
  session_id TEXT NOT NULL,
  shift_id   TEXT NOT NULL REFERENCES shifts (id),
  created_at TEXT NOT NULL,
  expires_at TEXT NOT NULL,
  used_at    TEXT,
  used_for   TEXT
);
CREATE INDEX shift_pin_passes_session ON shift_pin_passes (clinic_id, session_id, expires_at)
  WHERE used_at IS NULL;
