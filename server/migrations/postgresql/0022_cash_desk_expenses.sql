-- PostgreSQL twin of ../0022_cash_desk_expenses.sql: expenses booked at the cash desk (the
-- amount is the ledger's), and who cancelled a transaction when.
CREATE TABLE cash_expenses (
  id              TEXT PRIMARY KEY NOT NULL,
  clinic_id       TEXT NOT NULL REFERENCES clinics (id),
  register        TEXT NOT NULL CHECK (register IN ('reception', 'inpatient')),
  posting_id      TEXT NOT NULL REFERENCES ledger_postings (id),
  shift_id        TEXT REFERENCES shifts (id),
  category_id     TEXT,
  supplier_id     TEXT,
  description     TEXT,
  payment_method  TEXT NOT NULL,
  source          TEXT NOT NULL CHECK (source IN ('cash_drawer', 'safe')),
  expense_date    TEXT NOT NULL,
  receipt_url     TEXT,
  recorder_id     TEXT REFERENCES users (id),
  recorder_name   TEXT,
  created_at      TEXT NOT NULL,
  void_posting_id TEXT REFERENCES ledger_postings (id),
  voided_at       TEXT,
  voided_by       TEXT REFERENCES users (id)
);
CREATE INDEX cash_expenses_clinic_day ON cash_expenses (clinic_id, register, expense_date);
CREATE INDEX cash_expenses_shift ON cash_expenses (shift_id) WHERE shift_id IS NOT NULL;

-- A transaction's cancellation: when and by whom (the reason is transactions.void_reason).
ALTER TABLE transactions ADD COLUMN voided_at TEXT;
ALTER TABLE transactions ADD COLUMN voided_by TEXT REFERENCES users (id);
