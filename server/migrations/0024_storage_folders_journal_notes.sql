-- Stored files are listed folder by folder: each object keeps its folder (its name up to the
-- last "/"), so a listing reads one folder's rows through an index.
ALTER TABLE storage_objects ADD COLUMN folder TEXT NOT NULL DEFAULT '';
CREATE INDEX storage_objects_folder ON storage_objects (clinic_id, bucket, folder, created_at);

-- Notes staff write on journal entries (a payment, a visit, a shift, a ledger entry).
CREATE TABLE journal_notes (
  id          TEXT PRIMARY KEY NOT NULL,
  clinic_id   TEXT NOT NULL REFERENCES clinics (id),
  ref_type    TEXT NOT NULL CHECK (length(ref_type) BETWEEN 1 AND 40),
  ref_id      TEXT NOT NULL CHECK (length(ref_id) BETWEEN 1 AND 100),
  note        TEXT NOT NULL CHECK (length(note) BETWEEN 1 AND 2000),
  author_id   TEXT REFERENCES users (id),
  author_name TEXT,
  created_at  TEXT NOT NULL,
  updated_at  TEXT NOT NULL
);
CREATE INDEX journal_notes_ref ON journal_notes (clinic_id, ref_type, ref_id, created_at);

-- The journal's pending visits: appointments not yet paid, newest first.
CREATE INDEX appointments_unpaid ON appointments (clinic_id, created_at, id) WHERE transaction_id IS NULL;
