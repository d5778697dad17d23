-- PostgreSQL twin of ../0012_money_kinds_and_opening.sql (docs/ledger.md): postings of a checkout
-- and of a debt payment both take the kind `payment` (the one rewrite of stored postings, with the
-- append-only trigger lifted for that statement), and a shift keeps the difference between the
-- opening cash it states and the drawer's books; a shift still open gets its remaining opening
-- cash (the former `float` account) moved into the drawer.

ALTER TABLE shifts ADD COLUMN opening_diff_uzs BIGINT;

ALTER TABLE ledger_postings DISABLE TRIGGER ledger_postings_no_update;
UPDATE ledger_postings SET kind = 'payment' WHERE kind IN ('checkout', 'debt_payment');
ALTER TABLE ledger_postings ENABLE TRIGGER ledger_postings_no_update;

CREATE TEMP TABLE float_moves ON COMMIT DROP AS
  SELECT gen_random_uuid()::text AS id,
         s.clinic_id AS clinic_id, s.register AS register, s.id AS shift_id,
         (SELECT sum(e.amount_uzs) FROM ledger_entries e
           WHERE e.clinic_id = s.clinic_id AND e.account = 'float:' || s.register)::bigint AS amount
  FROM shifts s WHERE s.status = 'open';
DELETE FROM float_moves WHERE amount IS NULL OR amount = 0;

INSERT INTO ledger_postings (id, clinic_id, register, shift_id, kind, method, ref_type, ref_id,
                             reason, created_at)
  SELECT id, clinic_id, register, shift_id, 'shift_open', 'cash', 'shift', shift_id,
         'Boshlang''ich kassa tortmaga o''tkazildi', utc_now_text()
  FROM float_moves;
INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs)
  SELECT id, clinic_id, 'float:' || register, -amount FROM float_moves;
INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs)
  SELECT id, clinic_id, 'drawer:' || register, amount FROM float_moves;
DROP TABLE float_moves;
