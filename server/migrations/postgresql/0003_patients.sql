-- PostgreSQL twin of ../0003_patients.sql: the clinic's patients.

CREATE TABLE patients (
  id                  TEXT PRIMARY KEY NOT NULL,
  clinic_id           TEXT NOT NULL REFERENCES clinics (id),
  full_name           TEXT NOT NULL CHECK (length(full_name) >= 2),
  first_name          TEXT,
  last_name           TEXT,
  patronymic          TEXT,
  dob                 TEXT,
  gender              TEXT CHECK (gender IN ('male', 'female', 'other', 'unknown')),
  phone               TEXT,
  secondary_phone     TEXT,
  phone_digits        TEXT NOT NULL DEFAULT '',
  email               TEXT,
  id_number           TEXT,
  id_type             TEXT CHECK (id_type IN ('passport', 'id', 'driver')),
  address             TEXT,
  city                TEXT,
  region              TEXT,
  referral_source     TEXT,
  referral_notes      TEXT,
  referral_partner_id TEXT,
  tags                TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(tags)),
  loyalty_points      BIGINT NOT NULL DEFAULT 0,
  archived_at         TEXT,
  created_at          TEXT NOT NULL DEFAULT utc_now_text(),
  updated_at          TEXT NOT NULL DEFAULT utc_now_text()
);

CREATE INDEX patients_clinic_name ON patients (clinic_id, full_name COLLATE nocase)
  WHERE archived_at IS NULL;
CREATE INDEX patients_clinic_phone ON patients (clinic_id, phone_digits)
  WHERE archived_at IS NULL;
