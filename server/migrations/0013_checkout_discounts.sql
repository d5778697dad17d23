-- Discounts given at the desk (docs/reception.md): a discount needs the right
-- `reception.discount` and a reason; the transaction keeps the reason and who gave it.
ALTER TABLE transactions ADD COLUMN discount_uzs INTEGER NOT NULL DEFAULT 0
  CHECK (typeof(discount_uzs) = 'integer' AND discount_uzs >= 0);
ALTER TABLE transactions ADD COLUMN discount_reason TEXT;
ALTER TABLE transactions ADD COLUMN discount_by TEXT REFERENCES users (id);
ALTER TABLE transactions ADD COLUMN discount_by_name TEXT;
UPDATE transactions SET discount_uzs = (SELECT coalesce(sum(i.discount_uzs), 0)
  FROM transaction_items i WHERE i.transaction_id = transactions.id);
