-- Sign-in and clinics: accounts, clinics and who belongs to which, sign-in sessions with their
-- refresh tokens, and the one-time links that let a patient in. Time stamps are ISO-8601 UTC
-- text; expiry moments that are compared on every request are Unix seconds.

CREATE TABLE users (
  id                 TEXT PRIMARY KEY NOT NULL,
  email              TEXT NOT NULL UNIQUE COLLATE NOCASE CHECK (length(email) BETWEEN 3 AND 254),
  -- argon2id string; NULL for an account that only signs in through an outside provider
  password_hash      TEXT,
  full_name          TEXT NOT NULL DEFAULT '',
  email_confirmed_at TEXT,
  last_sign_in_at    TEXT,
  created_at         TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at         TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

CREATE TABLE clinics (
  id                 TEXT PRIMARY KEY NOT NULL,
  name               TEXT NOT NULL CHECK (length(trim(name)) >= 2),
  slug               TEXT NOT NULL UNIQUE CHECK (length(slug) BETWEEN 3 AND 60),
  address            TEXT,
  phone              TEXT,
  country            TEXT NOT NULL DEFAULT 'UZ',
  timezone           TEXT NOT NULL DEFAULT 'Asia/Tashkent',
  default_locale     TEXT NOT NULL DEFAULT 'uz-Latn',
  organization_type  TEXT NOT NULL DEFAULT 'clinic',
  staff_count_bucket TEXT NOT NULL DEFAULT '1-3',
  primary_color      TEXT NOT NULL DEFAULT '#2563EB',
  receipt_settings   TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(receipt_settings)),
  created_by         TEXT REFERENCES users (id),
  created_at         TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at         TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

-- A user belongs to at most one clinic, with one base role. Custom roles and per-user permission
-- overrides (a JSON map of permission key to flag) are edited by the staff screens later.
CREATE TABLE clinic_members (
  clinic_id            TEXT NOT NULL REFERENCES clinics (id),
  user_id              TEXT NOT NULL UNIQUE REFERENCES users (id),
  role                 TEXT NOT NULL CHECK (length(role) BETWEEN 1 AND 64),
  custom_role_id       TEXT,
  permissions_override TEXT CHECK (permissions_override IS NULL OR json_valid(permissions_override)),
  active               INTEGER NOT NULL DEFAULT 1 CHECK (active IN (0, 1)),
  created_at           TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  PRIMARY KEY (clinic_id, user_id)
);

-- One row per sign-in. Access tokens name it in `session_id`; a revoked session stops its access
-- tokens at once and its refresh tokens for good.
CREATE TABLE auth_sessions (
  id             TEXT PRIMARY KEY NOT NULL,
  user_id        TEXT NOT NULL REFERENCES users (id),
  created_at     TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  refreshed_at   TEXT,
  revoked_at     TEXT,
  revoked_reason TEXT
);
CREATE INDEX auth_sessions_user ON auth_sessions (user_id);

-- Refresh tokens are kept as SHA-256 of the token. Each use retires the token (`used_at`) and
-- issues the next one of the same session; presenting a retired token again ends the session.
CREATE TABLE refresh_tokens (
  id         INTEGER PRIMARY KEY AUTOINCREMENT,
  session_id TEXT NOT NULL REFERENCES auth_sessions (id),
  token_hash TEXT NOT NULL UNIQUE,
  used_at    TEXT,
  created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX refresh_tokens_session ON refresh_tokens (session_id);

-- One-time links a messaging bot hands to patients (SHA-256 of the token, single use). The
-- patient is kept as text until the patients table exists.
CREATE TABLE patient_magic_tokens (
  id          TEXT PRIMARY KEY NOT NULL,
  clinic_id   TEXT NOT NULL REFERENCES clinics (id),
  patient_id  TEXT NOT NULL,
  token_hash  TEXT NOT NULL UNIQUE,
  expires_at  INTEGER NOT NULL,
  consumed_at TEXT,
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);

-- Every patient sign-in through a magic link.
CREATE TABLE patient_logins (
  id             TEXT PRIMARY KEY NOT NULL,
  clinic_id      TEXT NOT NULL REFERENCES clinics (id),
  patient_id     TEXT NOT NULL,
  magic_token_id TEXT NOT NULL UNIQUE REFERENCES patient_magic_tokens (id),
  created_at     TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
