-- The audit log, the journal's PIN and layout, the recycle bin of payments, patients' chat-bot
-- logins, appointment requests from patients and the file store's objects.

-- Who did what, when, and the record before and after. Append-only: triggers refuse UPDATE and
-- DELETE. `actor_user_id` is null for actions of the system itself. The former audit_log's rows
-- are carried over; the table stays for older binaries and is no longer written.
CREATE TABLE audit_events (
  id            TEXT PRIMARY KEY NOT NULL,
  clinic_id     TEXT NOT NULL REFERENCES clinics (id),
  actor_user_id TEXT,
  actor_name    TEXT,
  actor_role    TEXT,
  action        TEXT NOT NULL CHECK (length(action) BETWEEN 1 AND 100),
  resource_type TEXT NOT NULL CHECK (length(resource_type) BETWEEN 1 AND 100),
  resource_id   TEXT,
  patient_id    TEXT,
  summary       TEXT,
  before_data   TEXT CHECK (before_data IS NULL OR json_valid(before_data)),
  after_data    TEXT CHECK (after_data IS NULL OR json_valid(after_data)),
  metadata      TEXT CHECK (metadata IS NULL OR json_valid(metadata)),
  created_at    TEXT NOT NULL
);
CREATE INDEX audit_events_clinic_time ON audit_events (clinic_id, created_at, id);
CREATE INDEX audit_events_resource ON audit_events (clinic_id, resource_type, resource_id);
CREATE INDEX audit_events_patient ON audit_events (clinic_id, patient_id, created_at)
  WHERE patient_id IS NOT NULL;
INSERT INTO audit_events (id, clinic_id, actor_user_id, action, resource_type, resource_id,
                          metadata, created_at)
  SELECT id, clinic_id, actor_user_id, action, subject_type, subject_id, details, created_at
  FROM audit_log;

-- The clinic's journal PIN (argon2id hash) with the same lockout as operator PINs. A clinic
-- without a row has the server's initial PIN; the row is made at its first check or change.
CREATE TABLE journal_pins (
  clinic_id           TEXT PRIMARY KEY NOT NULL REFERENCES clinics (id),
  pin_hash            TEXT NOT NULL,
  failed_pin_attempts INTEGER NOT NULL DEFAULT 0 CHECK (failed_pin_attempts >= 0),
  pin_locked_until    TEXT,
  pin_lock_round      INTEGER NOT NULL DEFAULT 0 CHECK (pin_lock_round >= 0),
  changed_at          TEXT,
  updated_at          TEXT NOT NULL
);

-- A payment moved to the recycle bin: its posting is reversed in the ledger and the row marked.
ALTER TABLE transactions ADD COLUMN deleted_at TEXT;
ALTER TABLE transactions ADD COLUMN deleted_by TEXT;
ALTER TABLE transactions ADD COLUMN deleted_by_name TEXT;
ALTER TABLE transactions ADD COLUMN delete_reason TEXT;

CREATE TABLE trash_entries (
  id              TEXT PRIMARY KEY NOT NULL,
  clinic_id       TEXT NOT NULL REFERENCES clinics (id),
  kind            TEXT NOT NULL CHECK (kind IN ('transaction', 'pharmacy_sale', 'inpatient')),
  source_id       TEXT NOT NULL,
  reason          TEXT NOT NULL,
  summary         TEXT NOT NULL CHECK (json_valid(summary)),
  deleted_at      TEXT NOT NULL,
  deleted_by      TEXT,
  deleted_by_name TEXT,
  restored_at     TEXT,
  restored_by     TEXT
);
CREATE INDEX trash_entries_clinic ON trash_entries (clinic_id, deleted_at);
-- A record is in the bin at most once at a time.
CREATE UNIQUE INDEX trash_entries_live ON trash_entries (clinic_id, kind, source_id)
  WHERE restored_at IS NULL;

-- The journal's default presentation of each source, and each clinic's overrides of it.
CREATE TABLE journal_layout_defaults (
  source_key         TEXT PRIMARY KEY NOT NULL,
  display_label_i18n TEXT NOT NULL CHECK (json_valid(display_label_i18n)),
  color_tone         TEXT NOT NULL,
  icon_key           TEXT NOT NULL,
  sort_order         INTEGER NOT NULL,
  is_visible         INTEGER NOT NULL DEFAULT 1 CHECK (is_visible IN (0, 1)),
  lock_label         INTEGER NOT NULL DEFAULT 0 CHECK (lock_label IN (0, 1)),
  lock_color         INTEGER NOT NULL DEFAULT 0 CHECK (lock_color IN (0, 1)),
  lock_icon          INTEGER NOT NULL DEFAULT 0 CHECK (lock_icon IN (0, 1)),
  lock_order         INTEGER NOT NULL DEFAULT 0 CHECK (lock_order IN (0, 1)),
  lock_visible       INTEGER NOT NULL DEFAULT 0 CHECK (lock_visible IN (0, 1))
);
INSERT INTO journal_layout_defaults (source_key, display_label_i18n, color_tone, icon_key, sort_order, lock_icon) VALUES
  ('transaction', '{"uz-Latn":"Kassa","ru":"Касса","en":"Cash desk"}', 'emerald', 'wallet', 10, 1),
  ('debt_payment', '{"uz-Latn":"Qarz to''lovi","ru":"Оплата долга","en":"Debt payment"}', 'green', 'wallet', 20, 1),
  ('deposit', '{"uz-Latn":"Depozit","ru":"Депозит","en":"Deposit"}', 'teal', 'arrow-down', 30, 1),
  ('refund', '{"uz-Latn":"Qaytarish","ru":"Возврат","en":"Refund"}', 'amber', 'arrow-up', 40, 1),
  ('correction', '{"uz-Latn":"Tuzatish","ru":"Корректировка","en":"Correction"}', 'slate', 'file-text', 50, 1),
  ('void', '{"uz-Latn":"Bekor qilish","ru":"Аннулирование","en":"Void"}', 'rose', 'file-text', 60, 1),
  ('encashment', '{"uz-Latn":"Inkassatsiya","ru":"Инкассация","en":"Encashment"}', 'sky', 'arrow-right-left', 70, 1),
  ('safe_deposit', '{"uz-Latn":"Seyfga kirim","ru":"Взнос в сейф","en":"Safe deposit"}', 'indigo', 'shield-check', 80, 1),
  ('expense', '{"uz-Latn":"Rasxot","ru":"Расход","en":"Expense"}', 'orange', 'arrow-up', 90, 1),
  ('appointment', '{"uz-Latn":"Qabulxona","ru":"Регистратура","en":"Reception"}', 'blue', 'stethoscope', 100, 1),
  ('shift_opened', '{"uz-Latn":"Smena ochildi","ru":"Смена открыта","en":"Shift opened"}', 'cyan', 'log-in', 110, 1),
  ('shift_closed', '{"uz-Latn":"Smena yopildi","ru":"Смена закрыта","en":"Shift closed"}', 'violet', 'log-out', 120, 1);

CREATE TABLE journal_layout_overrides (
  id                 TEXT PRIMARY KEY NOT NULL,
  clinic_id          TEXT NOT NULL REFERENCES clinics (id),
  source_key         TEXT NOT NULL REFERENCES journal_layout_defaults (source_key),
  display_label_i18n TEXT CHECK (display_label_i18n IS NULL OR json_valid(display_label_i18n)),
  color_tone         TEXT,
  icon_key           TEXT,
  sort_order         INTEGER,
  is_visible         INTEGER CHECK (is_visible IS NULL OR is_visible IN (0, 1)),
  updated_at         TEXT NOT NULL,
  UNIQUE (clinic_id, source_key)
);

-- A patient's login to the clinic's chat bot. The user name is unique over every clinic
-- (`username_key` is its lower-case form); only the password's argon2id hash is kept.
CREATE TABLE patient_bot_accounts (
  id            TEXT PRIMARY KEY NOT NULL,
  clinic_id     TEXT NOT NULL REFERENCES clinics (id),
  patient_id    TEXT NOT NULL REFERENCES patients (id),
  username      TEXT NOT NULL CHECK (length(username) BETWEEN 3 AND 60),
  username_key  TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  is_active     INTEGER NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  last_login_at TEXT,
  created_at    TEXT NOT NULL,
  updated_at    TEXT NOT NULL,
  UNIQUE (clinic_id, patient_id)
);

-- Appointment requests that patients send from outside; the desk confirms or rejects them.
CREATE TABLE appointment_requests (
  id                     TEXT PRIMARY KEY NOT NULL,
  clinic_id              TEXT NOT NULL REFERENCES clinics (id),
  status                 TEXT NOT NULL DEFAULT 'pending'
                           CHECK (status IN ('pending', 'confirmed', 'rejected', 'canceled', 'completed')),
  doctor_id              TEXT REFERENCES users (id),
  patient_id             TEXT REFERENCES patients (id),
  patient_name_snapshot  TEXT NOT NULL,
  patient_phone_snapshot TEXT NOT NULL,
  preferred_at           TEXT,
  preferred_note         TEXT,
  reason                 TEXT,
  response_note          TEXT,
  scheduled_at           TEXT,
  responded_by           TEXT REFERENCES users (id),
  responded_at           TEXT,
  created_at             TEXT NOT NULL
);
CREATE INDEX appointment_requests_clinic ON appointment_requests (clinic_id, status, created_at);

-- Files of the storage protocol. The bytes live in the data folder under their SHA-256
-- (content-addressed, shared by equal files); `name` is the object's path in its bucket and
-- always begins with its clinic's id.
CREATE TABLE storage_objects (
  id         TEXT PRIMARY KEY NOT NULL,
  clinic_id  TEXT NOT NULL REFERENCES clinics (id),
  bucket     TEXT NOT NULL,
  name       TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 1024),
  sha256     TEXT NOT NULL CHECK (length(sha256) = 64),
  size       INTEGER NOT NULL CHECK (size >= 0),
  mime_type  TEXT NOT NULL,
  owner_id   TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (bucket, name)
);
CREATE INDEX storage_objects_clinic ON storage_objects (clinic_id, bucket, name);
CREATE INDEX storage_objects_sha ON storage_objects (sha256);

-- The journal reads postings newest first, page after page.
CREATE INDEX ledger_postings_clinic_feed ON ledger_postings (clinic_id, created_at, id);
CREATE INDEX transactions_deleted ON transactions (clinic_id, deleted_at) WHERE deleted_at IS NOT NULL;
CREATE INDEX shifts_clinic_opened_id ON shifts (clinic_id, opened_at, id);

CREATE TRIGGER audit_events_no_update BEFORE UPDATE ON audit_events
BEGIN SELECT RAISE(ABORT, 'the audit log is append-only'); END;
CREATE TRIGGER audit_events_no_delete BEFORE DELETE ON audit_events
BEGIN SELECT RAISE(ABORT, 'the audit log is append-only'); END;
