-- PostgreSQL twin of ../0008_payment_qr.sql: QR payment invoices.
CREATE TABLE payment_qr_invoices (
  id                  TEXT PRIMARY KEY NOT NULL,
  clinic_id           TEXT NOT NULL REFERENCES clinics (id),
  provider            TEXT NOT NULL CHECK (provider IN ('click', 'payme')),
  flow                TEXT NOT NULL CHECK (flow IN ('merchant_qr', 'customer_scan')),
  status              TEXT NOT NULL DEFAULT 'pending'
                        CHECK (status IN ('pending', 'succeeded', 'failed', 'canceled', 'expired')),
  amount_uzs          BIGINT NOT NULL CHECK (amount_uzs > 0),
  patient_id          TEXT REFERENCES patients (id),
  shift_id            TEXT REFERENCES shifts (id),
  transaction_id      TEXT,
  idempotency_key     TEXT,
  qr_payload          TEXT,
  deep_link           TEXT,
  provider_invoice_id TEXT,
  gateway             TEXT NOT NULL DEFAULT 'sandbox',
  pass_code           TEXT,
  pass_attempts       BIGINT NOT NULL DEFAULT 0 CHECK (pass_attempts >= 0),
  expires_at          TEXT,
  paid_at             TEXT,
  used_transaction_id TEXT,
  created_by          TEXT REFERENCES users (id),
  created_at          TEXT NOT NULL,
  updated_at          TEXT NOT NULL
);
CREATE INDEX payment_qr_invoices_clinic ON payment_qr_invoices (clinic_id, created_at);
CREATE UNIQUE INDEX payment_qr_invoices_idempotency ON payment_qr_invoices (clinic_id, idempotency_key)
  WHERE idempotency_key IS NOT NULL;
CREATE UNIQUE INDEX payment_qr_invoices_used ON payment_qr_invoices (used_transaction_id)
  WHERE used_transaction_id IS NOT NULL;
