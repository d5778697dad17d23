-- PostgreSQL twin of ../0011_patient_search.sql: trigram indexes over the patients' names and
-- phone digits, so the reception search (a part of a name or of a number, anywhere in it) reads a
-- few index pages instead of every patient of the clinic. SQLite keeps an FTS5 table with the
-- trigram tokenizer and its key table in step by triggers; here pg_trgm's GIN operator class
-- indexes the columns themselves, and the search's LIKE conditions use it directly.

CREATE EXTENSION IF NOT EXISTS pg_trgm;

CREATE INDEX patients_name_trgm ON patients USING gin (full_name gin_trgm_ops);
CREATE INDEX patients_phone_trgm ON patients USING gin (phone_digits gin_trgm_ops);
