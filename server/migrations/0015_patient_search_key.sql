-- The patient search compares folded keys: `search_name` is the full name in lower case for
-- Latin and Cyrillic letters alike, with the Uzbek apostrophes (ʻ ʼ ‘ ’) made one (search_fold,
-- server/src/db/search_fold.h; SQLite's own lower() folds ASCII only). The server writes it with
-- every name; the trigram index of 0011 now indexes it instead of `full_name`.

ALTER TABLE patients ADD COLUMN search_name TEXT NOT NULL DEFAULT '';
UPDATE patients SET search_name = search_fold(full_name);

DROP TRIGGER patients_search_insert;
DROP TRIGGER patients_search_update;
DROP TRIGGER patients_search_delete;
DROP TABLE patient_search;

CREATE VIRTUAL TABLE patient_search USING fts5 (search_name, phone_digits, tokenize = 'trigram');

CREATE TRIGGER patients_search_insert AFTER INSERT ON patients BEGIN
  INSERT INTO patient_search_keys (patient_id) VALUES (new.id);
  INSERT INTO patient_search (rowid, search_name, phone_digits)
    VALUES ((SELECT doc FROM patient_search_keys WHERE patient_id = new.id), new.search_name,
            new.phone_digits);
END;

CREATE TRIGGER patients_search_update AFTER UPDATE OF search_name, phone_digits ON patients BEGIN
  UPDATE patient_search SET search_name = new.search_name, phone_digits = new.phone_digits
    WHERE rowid = (SELECT doc FROM patient_search_keys WHERE patient_id = new.id);
END;

CREATE TRIGGER patients_search_delete AFTER DELETE ON patients BEGIN
  DELETE FROM patient_search
    WHERE rowid = (SELECT doc FROM patient_search_keys WHERE patient_id = old.id);
  DELETE FROM patient_search_keys WHERE patient_id = old.id;
END;

INSERT INTO patient_search (rowid, search_name, phone_digits)
  SELECT k.doc, p.search_name, p.phone_digits
    FROM patients p JOIN patient_search_keys k ON k.patient_id = p.id;
