-- PostgreSQL twin of ../0013_checkout_discounts.sql: the discount given at the desk, its reason
-- and who gave it.
ALTER TABLE transactions ADD COLUMN discount_uzs BIGINT NOT NULL DEFAULT 0
  CHECK (discount_uzs >= 0);
ALTER TABLE transactions ADD COLUMN discount_reason TEXT;
ALTER TABLE transactions ADD COLUMN discount_by TEXT REFERENCES users (id);
ALTER TABLE transactions ADD COLUMN discount_by_name TEXT;
UPDATE transactions SET discount_uzs = (SELECT coalesce(sum(i.discount_uzs), 0)
  FROM transaction_items i WHERE i.transaction_id = transactions.id);
