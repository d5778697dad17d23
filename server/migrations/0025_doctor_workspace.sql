-- The doctor workspace: vital signs (append-only), consultation notes (one open draft per patient
-- and doctor; a signed note never changes), medical history, patient file records (the bytes are
-- objects of the file store) and diagnosis templates.

CREATE TABLE vital_signs (
  id                TEXT PRIMARY KEY NOT NULL,
  clinic_id         TEXT NOT NULL REFERENCES clinics (id),
  patient_id        TEXT NOT NULL REFERENCES patients (id),
  appointment_id    TEXT,
  recorded_by       TEXT REFERENCES users (id),
  temperature_c     DOUBLE PRECISION,
  pulse_bpm         DOUBLE PRECISION,
  systolic_mmhg     DOUBLE PRECISION,
  diastolic_mmhg    DOUBLE PRECISION,
  respiration_rate  DOUBLE PRECISION,
  oxygen_saturation DOUBLE PRECISION,
  weight_kg         DOUBLE PRECISION,
  height_cm         DOUBLE PRECISION,
  notes             TEXT,
  recorded_at       TEXT NOT NULL
);
CREATE INDEX vital_signs_patient ON vital_signs (clinic_id, patient_id, recorded_at);
CREATE TRIGGER vital_signs_no_update BEFORE UPDATE ON vital_signs
BEGIN SELECT RAISE(ABORT, 'vital-sign records are append-only'); END;

CREATE TABLE consultation_notes (
  id              TEXT PRIMARY KEY NOT NULL,
  clinic_id       TEXT NOT NULL REFERENCES clinics (id),
  patient_id      TEXT NOT NULL REFERENCES patients (id),
  doctor_id       TEXT NOT NULL REFERENCES users (id),
  appointment_id  TEXT,
  soap_subjective TEXT,
  soap_objective  TEXT,
  soap_assessment TEXT,
  soap_plan       TEXT,
  diagnosis_code  TEXT,
  diagnosis_text  TEXT,
  is_final        INTEGER NOT NULL DEFAULT 0 CHECK (is_final IN (0, 1)),
  signed_at       TEXT,
  created_at      TEXT NOT NULL,
  updated_at      TEXT NOT NULL,
  CHECK ((is_final = 1) = (signed_at IS NOT NULL))
);
-- The one open draft of a patient and doctor: concurrent draft saves meet here.
CREATE UNIQUE INDEX consultation_notes_open_draft
  ON consultation_notes (clinic_id, patient_id, doctor_id) WHERE is_final = 0;
CREATE INDEX consultation_notes_patient ON consultation_notes (clinic_id, patient_id, created_at);
CREATE INDEX consultation_notes_doctor ON consultation_notes (clinic_id, doctor_id, is_final, signed_at);
CREATE TRIGGER consultation_notes_signed_fixed BEFORE UPDATE ON consultation_notes
WHEN OLD.is_final = 1
BEGIN SELECT RAISE(ABORT, 'a signed consultation note cannot change'); END;
CREATE TRIGGER consultation_notes_signed_kept BEFORE DELETE ON consultation_notes
WHEN OLD.is_final = 1
BEGIN SELECT RAISE(ABORT, 'a signed consultation note cannot change'); END;

-- One row per patient; list fields are JSON arrays.
CREATE TABLE medical_histories (
  clinic_id           TEXT NOT NULL REFERENCES clinics (id),
  patient_id          TEXT NOT NULL REFERENCES patients (id),
  allergies           TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(allergies)),
  chronic_conditions  TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(chronic_conditions)),
  surgeries           TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(surgeries)),
  current_medications TEXT NOT NULL DEFAULT '[]' CHECK (json_valid(current_medications)),
  blood_type          TEXT,
  medical_notes       TEXT,
  updated_by          TEXT REFERENCES users (id),
  updated_at          TEXT NOT NULL,
  PRIMARY KEY (clinic_id, patient_id)
);

-- A patient's file: a record pointing at a private object of the file store (bucket, name).
CREATE TABLE patient_files (
  id           TEXT PRIMARY KEY NOT NULL,
  clinic_id    TEXT NOT NULL REFERENCES clinics (id),
  patient_id   TEXT NOT NULL REFERENCES patients (id),
  kind         TEXT NOT NULL CHECK (kind IN ('xray', 'mri', 'ct', 'ultrasound', 'lab',
                                             'prescription', 'photo', 'document', 'other')),
  title        TEXT NOT NULL CHECK (length(title) BETWEEN 1 AND 300),
  bucket       TEXT NOT NULL,
  storage_path TEXT NOT NULL CHECK (length(storage_path) BETWEEN 1 AND 1024),
  mime_type    TEXT,
  size_bytes   INTEGER NOT NULL CHECK (size_bytes >= 0),
  notes        TEXT,
  uploaded_by  TEXT REFERENCES users (id),
  created_at   TEXT NOT NULL,
  UNIQUE (bucket, storage_path)
);
CREATE INDEX patient_files_patient ON patient_files (clinic_id, patient_id, created_at);

CREATE TABLE diagnosis_templates (
  id              TEXT PRIMARY KEY NOT NULL,
  clinic_id       TEXT NOT NULL REFERENCES clinics (id),
  name            TEXT NOT NULL CHECK (length(name) BETWEEN 2 AND 200),
  diagnosis_code  TEXT,
  diagnosis_text  TEXT,
  soap_subjective TEXT,
  soap_objective  TEXT,
  soap_assessment TEXT,
  soap_plan       TEXT,
  usage_count     INTEGER NOT NULL DEFAULT 0 CHECK (usage_count >= 0),
  created_by      TEXT REFERENCES users (id),
  created_at      TEXT NOT NULL,
  updated_at      TEXT NOT NULL
);
CREATE INDEX diagnosis_templates_clinic ON diagnosis_templates (clinic_id, usage_count, name);
