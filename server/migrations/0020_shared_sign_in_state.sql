-- State that every server instance on this store must see alike: the sign-in throttle and the
-- token-signing secret of a PostgreSQL store. Times are Unix milliseconds.

-- Failed password attempts by account (the normalised e-mail): a row only while the account has
-- failures that are not yet forgotten or a lock in force; a success deletes it.
CREATE TABLE sign_in_account_failures (
  account         TEXT PRIMARY KEY NOT NULL CHECK (length(account) BETWEEN 1 AND 1000),
  failures        INTEGER NOT NULL CHECK (failures >= 1),
  last_failure_ms INTEGER NOT NULL,
  locked_until_ms INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;
CREATE INDEX sign_in_account_failures_last ON sign_in_account_failures (last_failure_ms);

-- Attempts by client address, a token bucket kept as the moment it is full again: each attempt
-- moves that moment one refill interval later, a success moves it back. A row only while the
-- bucket is not full.
CREATE TABLE sign_in_address_buckets (
  address    TEXT PRIMARY KEY NOT NULL CHECK (length(address) BETWEEN 1 AND 1000),
  full_at_ms INTEGER NOT NULL
) WITHOUT ROWID;
CREATE INDEX sign_in_address_buckets_full ON sign_in_address_buckets (full_at_ms);

-- Secrets of the installation that every instance needs (today: the token-signing secret of a
-- PostgreSQL store; an SQLite store keeps it in its data folder). Never returned by any route.
CREATE TABLE server_secrets (
  name       TEXT PRIMARY KEY NOT NULL CHECK (length(name) BETWEEN 1 AND 100),
  value      TEXT NOT NULL,
  created_at TEXT NOT NULL
) WITHOUT ROWID;
