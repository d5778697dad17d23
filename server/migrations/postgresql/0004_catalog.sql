-- PostgreSQL twin of ../0004_catalog.sql: the clinic's catalog rows (a JSON document each, kept
-- as text on both engines) and their earlier versions.

CREATE TABLE catalog_rows (
  id             TEXT PRIMARY KEY NOT NULL,
  clinic_id      TEXT NOT NULL REFERENCES clinics (id),
  entity         TEXT NOT NULL CHECK (length(entity) BETWEEN 1 AND 64),
  data           TEXT NOT NULL
                   CHECK (CASE WHEN json_valid(data) THEN jsonb_typeof(data::jsonb) = 'object'
                               ELSE false END),
  display_name   TEXT NOT NULL DEFAULT '',
  search_name    TEXT NOT NULL DEFAULT '',
  sort_order     BIGINT NOT NULL DEFAULT 0,
  version        BIGINT NOT NULL DEFAULT 1 CHECK (version >= 1),
  is_archived    BIGINT NOT NULL DEFAULT 0 CHECK (is_archived IN (0, 1)),
  archived_at    TEXT,
  archived_by    TEXT REFERENCES users (id),
  archive_reason TEXT,
  created_at     TEXT NOT NULL,
  created_by     TEXT REFERENCES users (id),
  updated_at     TEXT NOT NULL,
  updated_by     TEXT REFERENCES users (id)
);

CREATE INDEX catalog_rows_list
  ON catalog_rows (clinic_id, entity, is_archived, sort_order, display_name COLLATE nocase);

CREATE TABLE catalog_history (
  row_id      TEXT NOT NULL REFERENCES catalog_rows (id),
  version     BIGINT NOT NULL CHECK (version >= 1),
  clinic_id   TEXT NOT NULL REFERENCES clinics (id),
  entity      TEXT NOT NULL,
  snapshot    TEXT NOT NULL CHECK (json_valid(snapshot)),
  change      TEXT NOT NULL CHECK (change IN ('update', 'archive', 'restore')),
  reason      TEXT,
  replaced_at TEXT NOT NULL,
  replaced_by TEXT REFERENCES users (id),
  PRIMARY KEY (row_id, version)
);
