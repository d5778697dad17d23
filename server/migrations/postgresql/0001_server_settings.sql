-- PostgreSQL twin of ../0001_server_settings.sql: the same table, and the few functions and the
-- collation through which the later migrations and the server's queries read the same on both
-- engines:
-- - utc_now_text(): the moment of the statement as ISO-8601 UTC text with milliseconds, as
--   SQLite's strftime('%Y-%m-%dT%H:%M:%fZ', 'now') writes it (time stamps are text on both);
-- - json_valid(text): true for well-formed JSON, false otherwise, NULL for NULL, as SQLite's;
-- - the collation nocase: letter case ignored in comparisons and order, as SQLite's NOCASE
--   (which folds ASCII letters only; this one folds every script's letters).

CREATE FUNCTION utc_now_text() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT to_char(statement_timestamp() AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"')
$$;

CREATE FUNCTION json_valid(doc text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  IF doc IS NULL THEN
    RETURN NULL;
  END IF;
  PERFORM doc::jsonb;
  RETURN true;
EXCEPTION WHEN data_exception THEN
  RETURN false;
END
$$;

CREATE COLLATION nocase (provider = icu, locale = 'und-u-ks-level2', deterministic = false);

-- Settings of this server installation (not of a clinic): one text value per key.
CREATE TABLE server_settings (
  key        TEXT PRIMARY KEY NOT NULL CHECK (length(key) BETWEEN 1 AND 100),
  value      TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT utc_now_text()
);

-- A random id of this installation, made once when the database is created.
INSERT INTO server_settings (key, value) VALUES ('instance_id', replace(gen_random_uuid()::text, '-', ''));
