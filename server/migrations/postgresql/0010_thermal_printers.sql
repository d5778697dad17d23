-- PostgreSQL twin of ../0010_thermal_printers.sql: the clinic's thermal printers and print jobs.

CREATE TABLE thermal_printers (
  id              TEXT PRIMARY KEY NOT NULL,
  clinic_id       TEXT NOT NULL REFERENCES clinics (id),
  name            TEXT NOT NULL CHECK (length(name) >= 1),
  connection_type TEXT NOT NULL CHECK (connection_type IN ('lan', 'usb', 'bluetooth')),
  ip_address      TEXT,
  port            BIGINT NOT NULL DEFAULT 9100 CHECK (port BETWEEN 1 AND 65535),
  usb_vendor_id   TEXT,
  usb_product_id  TEXT,
  bt_mac          TEXT,
  bt_name         TEXT,
  paper_width_mm  BIGINT NOT NULL DEFAULT 80 CHECK (paper_width_mm IN (58, 80)),
  is_default      BIGINT NOT NULL DEFAULT 0 CHECK (is_default IN (0, 1)),
  is_active       BIGINT NOT NULL DEFAULT 1 CHECK (is_active IN (0, 1)),
  location        TEXT,
  has_cutter      BIGINT NOT NULL DEFAULT 0 CHECK (has_cutter IN (0, 1)),
  has_cash_drawer BIGINT NOT NULL DEFAULT 0 CHECK (has_cash_drawer IN (0, 1)),
  purpose         TEXT NOT NULL DEFAULT 'receipt'
                    CHECK (purpose IN ('receipt', 'queue', 'report', 'label')),
  preset_key      TEXT,
  encoding        TEXT NOT NULL DEFAULT 'CP1251' CHECK (encoding IN ('CP1251', 'UTF-8', 'CP866')),
  created_by      TEXT REFERENCES users (id),
  created_at      TEXT NOT NULL DEFAULT utc_now_text(),
  updated_at      TEXT NOT NULL DEFAULT utc_now_text(),
  deleted_at      TEXT
);
CREATE INDEX thermal_printers_clinic ON thermal_printers (clinic_id, name) WHERE deleted_at IS NULL;
CREATE UNIQUE INDEX thermal_printers_one_default ON thermal_printers (clinic_id, purpose)
  WHERE is_default = 1 AND deleted_at IS NULL;

CREATE TABLE print_jobs (
  id           TEXT PRIMARY KEY NOT NULL,
  clinic_id    TEXT NOT NULL REFERENCES clinics (id),
  printer_id   TEXT NOT NULL REFERENCES thermal_printers (id),
  kind         TEXT NOT NULL
                 CHECK (kind IN ('queue_ticket', 'receipt', 'lab_summary', 'rx_summary', 'other')),
  reference_id TEXT,
  status       TEXT NOT NULL DEFAULT 'queued' CHECK (status IN ('queued', 'sent', 'failed')),
  error        TEXT,
  bytes        BIGINT NOT NULL DEFAULT 0,
  created_by   TEXT REFERENCES users (id),
  created_at   TEXT NOT NULL DEFAULT utc_now_text(),
  finished_at  TEXT
);
CREATE INDEX print_jobs_clinic_time ON print_jobs (clinic_id, created_at);
CREATE INDEX print_jobs_printer ON print_jobs (printer_id, created_at);
