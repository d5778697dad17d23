-- Short receipt numbers: every sale of a clinic gets the next number of the clinic's own
-- sequence (1, 2, 3 …), taken inside the writing transaction, so numbers are unique and without
-- gaps; a refused sale gives its number back with the rolled-back transaction.
CREATE TABLE receipt_counters (
  clinic_id TEXT PRIMARY KEY NOT NULL REFERENCES clinics (id),
  last_no   INTEGER NOT NULL CHECK (last_no >= 0)
) WITHOUT ROWID;

ALTER TABLE transactions ADD COLUMN receipt_no INTEGER CHECK (receipt_no IS NULL OR receipt_no > 0);
CREATE UNIQUE INDEX transactions_receipt_no ON transactions (clinic_id, receipt_no) WHERE receipt_no IS NOT NULL;
