-- The clinic's hash chain over its ledger postings and audit-log rows (docs/audit-chain.md).
--
-- Every new posting and audit row takes the clinic's next sequence number, the hash of the row
-- before it (chain_prev) and its own hash (chain_hash) in the transaction that writes it.
-- Rows written before this migration are chained once by the server at start (audit/chain.cpp):
-- the append-only triggers are replaced by ones that still refuse every change except that one
-- step, which fills the three chain columns of a row that has none.
ALTER TABLE ledger_postings ADD COLUMN chain_seq INTEGER;
ALTER TABLE ledger_postings ADD COLUMN chain_prev TEXT;
ALTER TABLE ledger_postings ADD COLUMN chain_hash TEXT;
ALTER TABLE audit_events ADD COLUMN chain_seq INTEGER;
ALTER TABLE audit_events ADD COLUMN chain_prev TEXT;
ALTER TABLE audit_events ADD COLUMN chain_hash TEXT;
CREATE UNIQUE INDEX ledger_postings_chain ON ledger_postings (clinic_id, chain_seq)
  WHERE chain_seq IS NOT NULL;
CREATE UNIQUE INDEX audit_events_chain ON audit_events (clinic_id, chain_seq)
  WHERE chain_seq IS NOT NULL;

-- The head of each clinic's chain. Every append updates its clinic's row first, which makes
-- writers of one clinic take turns; the verifier recomputes everything from the rows and only
-- compares the head with them (a cut-off tail shows as a head the rows no longer reach).
CREATE TABLE chain_heads (
  clinic_id       TEXT PRIMARY KEY NOT NULL REFERENCES clinics (id),
  length          INTEGER NOT NULL CHECK (length >= 0),
  head_hash       TEXT NOT NULL,
  verified_at     TEXT,
  verified_length INTEGER
);

DROP TRIGGER ledger_postings_no_update;
CREATE TRIGGER ledger_postings_no_update BEFORE UPDATE ON ledger_postings
WHEN OLD.chain_hash IS NOT NULL OR OLD.chain_seq IS NOT NULL OR OLD.chain_prev IS NOT NULL
  OR NEW.id IS NOT OLD.id OR NEW.clinic_id IS NOT OLD.clinic_id
  OR NEW.register IS NOT OLD.register OR NEW.shift_id IS NOT OLD.shift_id
  OR NEW.kind IS NOT OLD.kind OR NEW.method IS NOT OLD.method
  OR NEW.ref_type IS NOT OLD.ref_type OR NEW.ref_id IS NOT OLD.ref_id
  OR NEW.reason IS NOT OLD.reason OR NEW.author_id IS NOT OLD.author_id
  OR NEW.author_name IS NOT OLD.author_name OR NEW.created_at IS NOT OLD.created_at
  OR NEW.reverses_posting_id IS NOT OLD.reverses_posting_id
BEGIN SELECT RAISE(ABORT, 'ledger postings are append-only'); END;

DROP TRIGGER audit_events_no_update;
CREATE TRIGGER audit_events_no_update BEFORE UPDATE ON audit_events
WHEN OLD.chain_hash IS NOT NULL OR OLD.chain_seq IS NOT NULL OR OLD.chain_prev IS NOT NULL
  OR NEW.id IS NOT OLD.id OR NEW.clinic_id IS NOT OLD.clinic_id
  OR NEW.actor_user_id IS NOT OLD.actor_user_id OR NEW.actor_name IS NOT OLD.actor_name
  OR NEW.actor_role IS NOT OLD.actor_role OR NEW.action IS NOT OLD.action
  OR NEW.resource_type IS NOT OLD.resource_type OR NEW.resource_id IS NOT OLD.resource_id
  OR NEW.patient_id IS NOT OLD.patient_id OR NEW.summary IS NOT OLD.summary
  OR NEW.before_data IS NOT OLD.before_data OR NEW.after_data IS NOT OLD.after_data
  OR NEW.metadata IS NOT OLD.metadata OR NEW.created_at IS NOT OLD.created_at
BEGIN SELECT RAISE(ABORT, 'the audit log is append-only'); END;
