-- The clinic's hash chain over its ledger postings and audit-log rows: as the SQLite migration
-- of the same number says.
ALTER TABLE ledger_postings ADD COLUMN chain_seq BIGINT;
ALTER TABLE ledger_postings ADD COLUMN chain_prev TEXT;
ALTER TABLE ledger_postings ADD COLUMN chain_hash TEXT;
ALTER TABLE audit_events ADD COLUMN chain_seq BIGINT;
ALTER TABLE audit_events ADD COLUMN chain_prev TEXT;
ALTER TABLE audit_events ADD COLUMN chain_hash TEXT;
CREATE UNIQUE INDEX ledger_postings_chain ON ledger_postings (clinic_id, chain_seq)
  WHERE chain_seq IS NOT NULL;
CREATE UNIQUE INDEX audit_events_chain ON audit_events (clinic_id, chain_seq)
  WHERE chain_seq IS NOT NULL;

CREATE TABLE chain_heads (
  clinic_id       TEXT PRIMARY KEY NOT NULL REFERENCES clinics (id),
  length          BIGINT NOT NULL CHECK (length >= 0),
  head_hash       TEXT NOT NULL,
  verified_at     TEXT,
  verified_length BIGINT
);

DROP TRIGGER ledger_postings_no_update ON ledger_postings;
CREATE TRIGGER ledger_postings_no_update BEFORE UPDATE ON ledger_postings
  FOR EACH ROW WHEN (OLD.chain_hash IS NOT NULL OR OLD.chain_seq IS NOT NULL
    OR OLD.chain_prev IS NOT NULL
    OR (NEW.id, NEW.clinic_id, NEW.register, NEW.shift_id, NEW.kind, NEW.method, NEW.ref_type,
        NEW.ref_id, NEW.reason, NEW.author_id, NEW.author_name, NEW.created_at,
        NEW.reverses_posting_id, NEW.rowid)
       IS DISTINCT FROM
       (OLD.id, OLD.clinic_id, OLD.register, OLD.shift_id, OLD.kind, OLD.method, OLD.ref_type,
        OLD.ref_id, OLD.reason, OLD.author_id, OLD.author_name, OLD.created_at,
        OLD.reverses_posting_id, OLD.rowid))
  EXECUTE FUNCTION refuse_change('ledger postings are append-only');

DROP TRIGGER audit_events_no_update ON audit_events;
CREATE TRIGGER audit_events_no_update BEFORE UPDATE ON audit_events
  FOR EACH ROW WHEN (OLD.chain_hash IS NOT NULL OR OLD.chain_seq IS NOT NULL
    OR OLD.chain_prev IS NOT NULL
    OR (NEW.id, NEW.clinic_id, NEW.actor_user_id, NEW.actor_name, NEW.actor_role, NEW.action,
        NEW.resource_type, NEW.resource_id, NEW.patient_id, NEW.summary, NEW.before_data,
        NEW.after_data, NEW.metadata, NEW.created_at)
       IS DISTINCT FROM
       (OLD.id, OLD.clinic_id, OLD.actor_user_id, OLD.actor_name, OLD.actor_role, OLD.action,
        OLD.resource_type, OLD.resource_id, OLD.patient_id, OLD.summary, OLD.before_data,
        OLD.after_data, OLD.metadata, OLD.created_at))
  EXECUTE FUNCTION refuse_change('the audit log is append-only');
