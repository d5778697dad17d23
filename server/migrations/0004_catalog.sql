-- The clinic's catalog (reference data: services and prices, categories, rooms, diagnostic types,
-- lab tests, payment methods, templates, ...). Every entity is kept in one table: one row per
-- record, keyed by the entity's path key ("services", "diagnostic-types", ...), its fields as a
-- JSON document. Columns beside the document are what lists filter and sort on.
--
-- `version` starts at 1 and rises by one with every change (update, archive, restore); the state
-- before each change is kept in catalog_history, so a row's earlier versions can be listed.
-- Rows are never deleted: archiving sets is_archived.

CREATE TABLE catalog_rows (
  id             TEXT PRIMARY KEY NOT NULL,
  clinic_id      TEXT NOT NULL REFERENCES clinics (id),
  entity         TEXT NOT NULL CHECK (length(entity) BETWEEN 1 AND 64),
  data           TEXT NOT NULL CHECK (json_valid(data) AND json_type(data) = 'object'),
  -- the entity's name field as the editor shows it; search_name is the same text folded for a
  -- case-insensitive search (Latin and Cyrillic letters, Uzbek apostrophes unified)
  display_name   TEXT NOT NULL DEFAULT '',
  search_name    TEXT NOT NULL DEFAULT '',
  sort_order     INTEGER NOT NULL DEFAULT 0,
  version        INTEGER NOT NULL DEFAULT 1 CHECK (version >= 1),
  is_archived    INTEGER NOT NULL DEFAULT 0 CHECK (is_archived IN (0, 1)),
  archived_at    TEXT,
  archived_by    TEXT REFERENCES users (id),
  archive_reason TEXT,
  created_at     TEXT NOT NULL,
  created_by     TEXT REFERENCES users (id),
  updated_at     TEXT NOT NULL,
  updated_by     TEXT REFERENCES users (id)
);

-- The editor's list and the lookups: a clinic's rows of one entity, active ones first in order.
CREATE INDEX catalog_rows_list
  ON catalog_rows (clinic_id, entity, is_archived, sort_order, display_name COLLATE NOCASE);

-- One row per earlier version: the row exactly as it was served at that version (`snapshot`),
-- and the change that replaced it, with who and when, and the reason given for an archive.
CREATE TABLE catalog_history (
  row_id      TEXT NOT NULL REFERENCES catalog_rows (id),
  version     INTEGER NOT NULL CHECK (version >= 1),
  clinic_id   TEXT NOT NULL REFERENCES clinics (id),
  entity      TEXT NOT NULL,
  snapshot    TEXT NOT NULL CHECK (json_valid(snapshot)),
  change      TEXT NOT NULL CHECK (change IN ('update', 'archive', 'restore')),
  reason      TEXT,
  replaced_at TEXT NOT NULL,
  replaced_by TEXT REFERENCES users (id),
  PRIMARY KEY (row_id, version)
) WITHOUT ROWID;
