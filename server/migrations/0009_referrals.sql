-- Doctors' referrals: an order that a patient be given a service, an examination, a laboratory
-- test or a stay. The front desk takes them in (pending -> received), the checkout bills them
-- (billed, with the transaction that paid) and they end completed or canceled.
-- Targets name catalog rows (catalog_rows: "services", "diagnostic-types", "lab-tests", "rooms");
-- the doctors are the clinic's members (users).
CREATE TABLE referrals (
  id                        TEXT PRIMARY KEY NOT NULL,
  clinic_id                 TEXT NOT NULL REFERENCES clinics (id),
  patient_id                TEXT NOT NULL REFERENCES patients (id),
  appointment_id            TEXT REFERENCES appointments (id),
  stay_id                   TEXT,
  doctor_id                 TEXT NOT NULL REFERENCES users (id),
  referral_kind             TEXT NOT NULL
                              CHECK (referral_kind IN ('diagnostic', 'lab', 'service', 'inpatient',
                                                       'other')),
  urgency                   TEXT NOT NULL DEFAULT 'routine'
                              CHECK (urgency IN ('routine', 'urgent', 'stat')),
  status                    TEXT NOT NULL DEFAULT 'pending'
                              CHECK (status IN ('pending', 'received', 'billed', 'completed',
                                                'canceled')),
  target_service_id         TEXT REFERENCES catalog_rows (id),
  target_diagnostic_type_id TEXT REFERENCES catalog_rows (id),
  target_lab_test_id        TEXT REFERENCES catalog_rows (id),
  target_room_id            TEXT REFERENCES catalog_rows (id),
  target_doctor_id          TEXT REFERENCES users (id),
  target_specialty          TEXT CHECK (target_specialty IS NULL OR length(target_specialty) <= 64),
  clinical_indication       TEXT,
  notes                     TEXT,
  received_at               TEXT,
  received_by               TEXT REFERENCES users (id),
  fulfilled_transaction_id  TEXT,
  fulfilled_at              TEXT,
  fulfilled_by              TEXT REFERENCES users (id),
  completed_at              TEXT,
  completed_by              TEXT REFERENCES users (id),
  canceled_at               TEXT,
  canceled_by               TEXT REFERENCES users (id),
  cancel_reason             TEXT,
  created_by                TEXT NOT NULL REFERENCES users (id),
  created_at                TEXT NOT NULL,
  updated_at                TEXT NOT NULL
);
-- The inbox (a clinic's referrals of one status, newest first) and the per-patient and
-- per-doctor filters.
CREATE INDEX referrals_clinic_status ON referrals (clinic_id, status, created_at);
CREATE INDEX referrals_clinic_created ON referrals (clinic_id, created_at);
CREATE INDEX referrals_patient ON referrals (clinic_id, patient_id, created_at);
CREATE INDEX referrals_doctor ON referrals (clinic_id, doctor_id, created_at);
