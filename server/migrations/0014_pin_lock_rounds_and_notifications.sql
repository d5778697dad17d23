-- Operator PIN locks grow with each lock in a row: `pin_lock_round` counts the locks since the
-- last right PIN (the first lasts the base time, each further one twice the one before, at most
-- a day). A right PIN sets it back to 0.
ALTER TABLE shift_operators ADD COLUMN pin_lock_round INTEGER NOT NULL DEFAULT 0
  CHECK (pin_lock_round >= 0);

-- Notifications for a clinic's staff (the shell's notification list). `audience` 'admin': the
-- clinic's administrative roles (owner, administrator). `read_at` is set once someone marked it.
CREATE TABLE staff_notifications (
  id           TEXT PRIMARY KEY NOT NULL,
  clinic_id    TEXT NOT NULL REFERENCES clinics (id),
  audience     TEXT NOT NULL DEFAULT 'admin' CHECK (audience IN ('admin')),
  kind         TEXT NOT NULL,
  severity     TEXT NOT NULL DEFAULT 'info' CHECK (severity IN ('info', 'warning', 'urgent')),
  title        TEXT NOT NULL,
  body         TEXT,
  ref_resource TEXT,
  ref_id       TEXT,
  created_at   TEXT NOT NULL,
  read_at      TEXT
);
CREATE INDEX staff_notifications_clinic ON staff_notifications (clinic_id, audience, created_at);

-- Who did what to whom, for actions that override a safeguard (an administrator lifting a PIN
-- lock). Append-only.
CREATE TABLE audit_log (
  id            TEXT PRIMARY KEY NOT NULL,
  clinic_id     TEXT NOT NULL REFERENCES clinics (id),
  actor_user_id TEXT NOT NULL REFERENCES users (id),
  action        TEXT NOT NULL,
  subject_type  TEXT NOT NULL,
  subject_id    TEXT NOT NULL,
  details       TEXT CHECK (details IS NULL OR json_valid(details)),
  created_at    TEXT NOT NULL
);
CREATE INDEX audit_log_clinic ON audit_log (clinic_id, created_at);
