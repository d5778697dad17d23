-- PostgreSQL twin of ../0016_receipt_numbers.sql: each clinic's own receipt number sequence,
-- taken inside the writing transaction.
CREATE TABLE receipt_counters (
  clinic_id TEXT PRIMARY KEY NOT NULL REFERENCES clinics (id),
  last_no   BIGINT NOT NULL CHECK (last_no >= 0)
);

ALTER TABLE transactions ADD COLUMN receipt_no BIGINT CHECK (receipt_no IS NULL OR receipt_no > 0);
CREATE UNIQUE INDEX transactions_receipt_no ON transactions (clinic_id, receipt_no) WHERE receipt_no IS NOT NULL;
