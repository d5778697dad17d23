-- A trigram index over the patients' names and phone digits, so the reception search (a part of
-- a name or of a number, anywhere in it) reads a few index pages instead of every patient of the
-- clinic. `patient_search` is an FTS5 table with the trigram tokenizer (case-insensitive); its
-- rowid is the `doc` of `patient_search_keys`, a stable integer per patient (the patients table
-- has a text key, and its implicit rowid may change when the file is vacuumed). Triggers keep both
-- in step with every insert, name or phone change and delete; archived patients stay indexed and
-- the search filters them out with the clinic.

CREATE TABLE patient_search_keys (
  doc        INTEGER PRIMARY KEY,
  patient_id TEXT NOT NULL UNIQUE
);

CREATE VIRTUAL TABLE patient_search USING fts5 (full_name, phone_digits, tokenize = 'trigram');

CREATE TRIGGER patients_search_insert AFTER INSERT ON patients BEGIN
  INSERT INTO patient_search_keys (patient_id) VALUES (new.id);
  INSERT INTO patient_search (rowid, full_name, phone_digits)
    VALUES ((SELECT doc FROM patient_search_keys WHERE patient_id = new.id), new.full_name,
            new.phone_digits);
END;

CREATE TRIGGER patients_search_update AFTER UPDATE OF full_name, phone_digits ON patients BEGIN
  UPDATE patient_search SET full_name = new.full_name, phone_digits = new.phone_digits
    WHERE rowid = (SELECT doc FROM patient_search_keys WHERE patient_id = new.id);
END;

CREATE TRIGGER patients_search_delete AFTER DELETE ON patients BEGIN
  DELETE FROM patient_search
    WHERE rowid = (SELECT doc FROM patient_search_keys WHERE patient_id = old.id);
  DELETE FROM patient_search_keys WHERE patient_id = old.id;
END;

-- The patients already stored.
INSERT INTO patient_search_keys (patient_id) SELECT id FROM patients ORDER BY rowid;
INSERT INTO patient_search (rowid, full_name, phone_digits)
  SELECT k.doc, p.full_name, p.phone_digits
    FROM patients p JOIN patient_search_keys k ON k.patient_id = p.id;
