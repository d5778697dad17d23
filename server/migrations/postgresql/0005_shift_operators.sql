-- PostgreSQL twin of ../0005_shift_operators.sql: shift operators, shift schedules and their
-- assignments, nurse duty rows.

CREATE TABLE shift_operators (
  id                  TEXT PRIMARY KEY NOT NULL,
  clinic_id           TEXT NOT NULL REFERENCES clinics (id),
  full_name           TEXT NOT NULL CHECK (length(trim(full_name)) >= 2),
  phone               TEXT,
  role                TEXT NOT NULL DEFAULT 'cashier'
                        CHECK (role IN ('cashier', 'receptionist', 'manager', 'admin')),
  color               TEXT,
  is_active           BIGINT NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  sort_order          BIGINT NOT NULL DEFAULT 0,
  profile_id          TEXT REFERENCES users (id),
  pin_hash            TEXT NOT NULL,
  failed_pin_attempts BIGINT NOT NULL DEFAULT 0 CHECK (failed_pin_attempts >= 0),
  pin_locked_until    TEXT,
  archived_at         TEXT,
  created_at          TEXT NOT NULL DEFAULT utc_now_text(),
  updated_at          TEXT NOT NULL DEFAULT utc_now_text()
);
CREATE INDEX shift_operators_clinic ON shift_operators (clinic_id, sort_order, full_name);

CREATE TABLE shift_schedules (
  id           TEXT PRIMARY KEY NOT NULL,
  clinic_id    TEXT NOT NULL REFERENCES clinics (id),
  name_i18n    TEXT NOT NULL CHECK (json_valid(name_i18n)),
  code         TEXT,
  color        TEXT,
  start_time   TEXT NOT NULL CHECK (length(start_time) = 8),
  end_time     TEXT NOT NULL CHECK (length(end_time) = 8),
  days_of_week TEXT NOT NULL DEFAULT '[1,2,3,4,5]' CHECK (json_valid(days_of_week)),
  sort_order   BIGINT NOT NULL DEFAULT 0,
  archived_at  TEXT,
  created_at   TEXT NOT NULL DEFAULT utc_now_text(),
  updated_at   TEXT NOT NULL DEFAULT utc_now_text()
);
CREATE INDEX shift_schedules_clinic ON shift_schedules (clinic_id, start_time);

CREATE TABLE shift_schedule_assignments (
  id          TEXT PRIMARY KEY NOT NULL,
  clinic_id   TEXT NOT NULL REFERENCES clinics (id),
  schedule_id TEXT NOT NULL REFERENCES shift_schedules (id),
  operator_id TEXT NOT NULL REFERENCES shift_operators (id),
  is_primary  BIGINT NOT NULL DEFAULT 0 CHECK (is_primary IN (0, 1)),
  created_at  TEXT NOT NULL DEFAULT utc_now_text(),
  UNIQUE (schedule_id, operator_id)
);
CREATE INDEX shift_schedule_assignments_clinic ON shift_schedule_assignments (clinic_id);

CREATE TABLE nurse_schedules (
  id          TEXT PRIMARY KEY NOT NULL,
  clinic_id   TEXT NOT NULL REFERENCES clinics (id),
  nurse_id    TEXT NOT NULL REFERENCES users (id),
  floor       BIGINT NOT NULL CHECK (floor >= 1),
  day_of_week BIGINT NOT NULL CHECK (day_of_week BETWEEN 0 AND 6),
  start_time  TEXT NOT NULL DEFAULT '08:00' CHECK (length(start_time) = 5),
  end_time    TEXT NOT NULL DEFAULT '20:00' CHECK (length(end_time) = 5),
  is_active   BIGINT NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  created_at  TEXT NOT NULL DEFAULT utc_now_text(),
  updated_at  TEXT NOT NULL DEFAULT utc_now_text(),
  UNIQUE (clinic_id, nurse_id, floor, day_of_week)
);
