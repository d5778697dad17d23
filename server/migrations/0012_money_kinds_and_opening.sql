-- Posting kinds and the opening of a cash shift (docs/ledger.md).
--
-- 1. Postings take the kinds of the transactions the cashier lists: a reception checkout and a
--    debt payment are both `payment` (ref_type "transaction" and "patient" tell them apart), so
--    every figure that counts money kinds counts them. This is a change of the schema's words,
--    not of any amount, so it is the one place where stored postings are rewritten: the
--    append-only trigger is lifted for the statement and put back.
-- 2. The opening cash a shift states is what is in the drawer. The difference between it and the
--    drawer's book balance at opening is booked (drawer against cash_over_short) and kept on the
--    shift as `opening_diff_uzs`. Shifts opened before this change keep null there: their
--    expected cash was carried cash + opening cash + movements, and a shift still open gets its
--    remaining opening cash (the former `float` account) moved into the drawer, so its expected
--    cash stays what it was and is now the drawer's balance like any other.

ALTER TABLE shifts ADD COLUMN opening_diff_uzs INTEGER;

DROP TRIGGER ledger_postings_no_update;
UPDATE ledger_postings SET kind = 'payment' WHERE kind IN ('checkout', 'debt_payment');
CREATE TRIGGER ledger_postings_no_update BEFORE UPDATE ON ledger_postings
BEGIN SELECT RAISE(ABORT, 'ledger postings are append-only'); END;

CREATE TEMP TABLE float_moves AS
  SELECT lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' ||
               substr(hex(randomblob(2)), 2) || '-a' || substr(hex(randomblob(2)), 2) || '-' ||
               hex(randomblob(6))) AS id,
         s.clinic_id AS clinic_id, s.register AS register, s.id AS shift_id,
         (SELECT sum(e.amount_uzs) FROM ledger_entries e
           WHERE e.clinic_id = s.clinic_id AND e.account = 'float:' || s.register) AS amount
  FROM shifts s WHERE s.status = 'open';
DELETE FROM float_moves WHERE amount IS NULL OR amount = 0;

INSERT INTO ledger_postings (id, clinic_id, register, shift_id, kind, method, ref_type, ref_id,
                             reason, created_at)
  SELECT id, clinic_id, register, shift_id, 'shift_open', 'cash', 'shift', shift_id,
         'Boshlang''ich kassa tortmaga o''tkazildi', strftime('%Y-%m-%dT%H:%M:%fZ', 'now')
  FROM float_moves;
INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs)
  SELECT id, clinic_id, 'float:' || register, -amount FROM float_moves;
INSERT INTO ledger_entries (posting_id, clinic_id, account, amount_uzs)
  SELECT id, clinic_id, 'drawer:' || register, amount FROM float_moves;
DROP TABLE float_moves;
