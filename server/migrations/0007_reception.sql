-- The reception desk's records: visits (appointments), payment transactions with their lines and
-- split legs, and the day's queue entries with their tickets.
--
-- A checkout writes one transaction (+ lines, + legs), one ledger posting (docs/ledger.md), and,
-- when a doctor is chosen, one appointment and one queue entry, all in one database transaction.
-- Money columns are whole so'm.

CREATE TABLE appointments (
  id                    TEXT PRIMARY KEY NOT NULL,
  clinic_id             TEXT NOT NULL REFERENCES clinics (id),
  patient_id            TEXT NOT NULL REFERENCES patients (id),
  doctor_id             TEXT REFERENCES users (id),
  service_id            TEXT,
  room_id               TEXT,
  duration_min          INTEGER NOT NULL DEFAULT 30 CHECK (duration_min > 0),
  service_name_snapshot TEXT,
  service_price_snapshot INTEGER,
  reason                TEXT,
  status                TEXT NOT NULL DEFAULT 'scheduled'
                          CHECK (status IN ('scheduled', 'checked_in', 'in_progress', 'completed',
                                            'canceled', 'no_show')),
  source                TEXT NOT NULL DEFAULT 'reception',
  scheduled_at          TEXT NOT NULL,
  checked_in_at         TEXT,
  completed_at          TEXT,
  canceled_at           TEXT,
  transaction_id        TEXT,
  notes                 TEXT,
  created_by            TEXT REFERENCES users (id),
  created_at            TEXT NOT NULL,
  updated_at            TEXT NOT NULL
);
CREATE INDEX appointments_clinic_time ON appointments (clinic_id, scheduled_at);
CREATE INDEX appointments_patient ON appointments (clinic_id, patient_id, status);
CREATE INDEX appointments_doctor ON appointments (clinic_id, doctor_id, scheduled_at);

-- One payment (or refund, …) as the desks and the journal show it. `payment_method` is a method
-- code, "mixed" for a split or "debt" when nothing was paid. `status`: "paid" (no debt),
-- "partial" (some paid, some owed), "debt" (nothing paid). `posting_id` is the ledger posting
-- that booked the money; the amounts here are the figures of that posting.
CREATE TABLE transactions (
  id                 TEXT PRIMARY KEY NOT NULL,
  clinic_id          TEXT NOT NULL REFERENCES clinics (id),
  register           TEXT NOT NULL DEFAULT 'reception' CHECK (register IN ('reception', 'inpatient')),
  shift_id           TEXT REFERENCES shifts (id),
  patient_id         TEXT REFERENCES patients (id),
  appointment_id     TEXT,
  doctor_id          TEXT REFERENCES users (id),
  kind               TEXT NOT NULL DEFAULT 'payment'
                       CHECK (kind IN ('payment', 'refund', 'deposit', 'adjustment')),
  payment_method     TEXT NOT NULL,
  total_uzs          INTEGER NOT NULL CHECK (typeof(total_uzs) = 'integer' AND total_uzs >= 0),
  paid_uzs           INTEGER NOT NULL CHECK (typeof(paid_uzs) = 'integer' AND paid_uzs >= 0),
  debt_uzs           INTEGER NOT NULL CHECK (typeof(debt_uzs) = 'integer' AND debt_uzs >= 0),
  status             TEXT NOT NULL CHECK (status IN ('paid', 'partial', 'debt')),
  is_void            INTEGER NOT NULL DEFAULT 0 CHECK (is_void IN (0, 1)),
  void_reason        TEXT,
  notes              TEXT,
  provider_reference TEXT,
  ticket_no          TEXT,
  posting_id         TEXT REFERENCES ledger_postings (id),
  cashier_id         TEXT REFERENCES users (id),
  cashier_name       TEXT,
  created_at         TEXT NOT NULL,
  CHECK (paid_uzs + debt_uzs = total_uzs)
);
CREATE INDEX transactions_clinic_time ON transactions (clinic_id, register, created_at);
CREATE INDEX transactions_patient ON transactions (clinic_id, patient_id);
CREATE INDEX transactions_shift ON transactions (shift_id) WHERE shift_id IS NOT NULL;
-- A paid QR invoice pays for one transaction only.
CREATE UNIQUE INDEX transactions_provider_reference ON transactions (clinic_id, provider_reference)
  WHERE provider_reference IS NOT NULL;

CREATE TABLE transaction_items (
  id                    INTEGER PRIMARY KEY,
  transaction_id        TEXT NOT NULL REFERENCES transactions (id),
  clinic_id             TEXT NOT NULL REFERENCES clinics (id),
  position              INTEGER NOT NULL,
  service_id            TEXT,
  service_name_snapshot TEXT NOT NULL,
  quantity              INTEGER NOT NULL CHECK (quantity >= 1),
  unit_price_uzs        INTEGER NOT NULL CHECK (unit_price_uzs >= 0),
  discount_uzs          INTEGER NOT NULL DEFAULT 0 CHECK (discount_uzs >= 0),
  final_amount_uzs      INTEGER NOT NULL CHECK (final_amount_uzs >= 0),
  CHECK (final_amount_uzs = unit_price_uzs * quantity - discount_uzs)
);
CREATE INDEX transaction_items_transaction ON transaction_items (transaction_id, position);

-- The paid part divided by method (one leg for a single-method payment).
CREATE TABLE transaction_payments (
  id             INTEGER PRIMARY KEY,
  transaction_id TEXT NOT NULL REFERENCES transactions (id),
  clinic_id      TEXT NOT NULL REFERENCES clinics (id),
  method         TEXT NOT NULL,
  amount_uzs     INTEGER NOT NULL CHECK (typeof(amount_uzs) = 'integer' AND amount_uzs > 0)
);
CREATE INDEX transaction_payments_transaction ON transaction_payments (transaction_id);

-- Queue entries. `queue_date` is the clinic's calendar day (Asia/Tashkent by default) on which the
-- entry joined; ticket numbers and sequence numbers are unique per clinic and day, issued from
-- queue_day_counters inside the writing transaction.
CREATE TABLE queues (
  id             TEXT PRIMARY KEY NOT NULL,
  clinic_id      TEXT NOT NULL REFERENCES clinics (id),
  queue_date     TEXT NOT NULL,
  patient_id     TEXT REFERENCES patients (id),
  doctor_id      TEXT REFERENCES users (id),
  service_id     TEXT,
  appointment_id TEXT REFERENCES appointments (id),
  referral_id    TEXT,
  source         TEXT NOT NULL DEFAULT 'reception'
                   CHECK (source IN ('reception', 'referral', 'kiosk', 'online')),
  ticket_no      TEXT NOT NULL,
  ticket_code    TEXT,
  ticket_color   TEXT,
  queue_seq      INTEGER NOT NULL,
  priority       INTEGER NOT NULL DEFAULT 0,
  status         TEXT NOT NULL DEFAULT 'waiting'
                   CHECK (status IN ('waiting', 'called', 'serving', 'served', 'left')),
  joined_at      TEXT NOT NULL,
  called_at      TEXT,
  accepted_at    TEXT,
  completed_at   TEXT,
  left_at        TEXT,
  skip_reason    TEXT,
  notes          TEXT,
  created_by     TEXT REFERENCES users (id),
  updated_at     TEXT NOT NULL
);
CREATE UNIQUE INDEX queues_ticket_per_day ON queues (clinic_id, queue_date, ticket_no);
CREATE UNIQUE INDEX queues_seq_per_day ON queues (clinic_id, queue_date, queue_seq);
CREATE INDEX queues_board ON queues (clinic_id, queue_date, status, priority DESC, queue_seq);

CREATE TABLE queue_day_counters (
  clinic_id  TEXT NOT NULL REFERENCES clinics (id),
  queue_date TEXT NOT NULL,
  last_seq   INTEGER NOT NULL CHECK (last_seq >= 0),
  PRIMARY KEY (clinic_id, queue_date)
) WITHOUT ROWID;
