-- Realtime change capture on PostgreSQL: an AFTER row trigger on each watched table sends the change
-- on the channel 'tulpor_changes' with pg_notify. Notifications are delivered to every listening
-- connection (one per server instance) only when the transaction commits, in commit order, and
-- those of one transaction arrive together and in the order the rows were changed.
--
-- The payload is JSON: {"x": transaction id, "s": change number in the transaction, "t": table,
-- "o": "I" | "U" | "D", "n": the row after (null for a delete), "p": the row before (null for an
-- insert)}. The change number keeps two changes of a transaction from ever having the same text
-- (PostgreSQL folds identical payloads of one transaction into one). A payload is at most 8000
-- bytes: a longer one is sent in parts, each "#<x>:<s>:<part>:<parts>:" followed by the next
-- slice of the JSON text; the listener joins them again.
--
-- At commit a deferred trigger adds "#end:<x>:<changes>" after the transaction's last change (every
-- changed row fires it, and PostgreSQL folds the identical texts into one notification), so the
-- listener knows when a transaction's changes are all there.
CREATE OR REPLACE FUNCTION tulpor_change_notify() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
  -- 1900 characters are at most 7600 bytes in UTF-8, leaving room for the part's header.
  part_chars CONSTANT integer := 1900;
  xid CONSTANT bigint := txid_current();
  seq CONSTANT integer :=
    COALESCE(NULLIF(current_setting('tulpor.change_seq', true), ''), '0')::integer + 1;
  body text;
  parts integer;
BEGIN
  PERFORM set_config('tulpor.change_seq', seq::text, true);
  body := json_build_object(
    'x', xid,
    's', seq,
    't', TG_TABLE_NAME,
    'o', left(TG_OP, 1),
    'n', CASE WHEN TG_OP = 'DELETE' THEN NULL ELSE row_to_json(NEW) END,
    'p', CASE WHEN TG_OP = 'INSERT' THEN NULL ELSE row_to_json(OLD) END)::text;
  IF octet_length(body) <= 7900 THEN
    PERFORM pg_notify('tulpor_changes', body);
  ELSE
    parts := (length(body) + part_chars - 1) / part_chars;
    FOR part IN 1..parts LOOP
      PERFORM pg_notify('tulpor_changes',
                        format('#%s:%s:%s:%s:', xid, seq, part, parts) ||
                          substr(body, (part - 1) * part_chars + 1, part_chars));
    END LOOP;
  END IF;
  RETURN NULL;
END
$$;

CREATE OR REPLACE FUNCTION tulpor_change_end() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pg_notify('tulpor_changes',
                    format('#end:%s:%s', txid_current(),
                           COALESCE(NULLIF(current_setting('tulpor.change_seq', true), ''), '0')));
  RETURN NULL;
END
$$;

-- Attaches the change triggers to one table. A migration that creates a watched table ends with
--   SELECT tulpor_watch_table('expenses');
-- Every insert, update and delete is sent; which of them a table announces (emergency_calls: its
-- inserts only) is decided by the server's list of watched tables.
CREATE OR REPLACE FUNCTION tulpor_watch_table(table_name text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  EXECUTE format('CREATE OR REPLACE TRIGGER tulpor_change AFTER INSERT OR UPDATE OR DELETE ON %I '
                 'FOR EACH ROW EXECUTE FUNCTION tulpor_change_notify()',
                 table_name);
  -- A constraint trigger cannot be replaced in place.
  IF NOT EXISTS (SELECT 1 FROM pg_trigger
                 WHERE tgrelid = to_regclass(quote_ident(table_name))
                   AND tgname = 'tulpor_change_end') THEN
    EXECUTE format('CREATE CONSTRAINT TRIGGER tulpor_change_end AFTER INSERT OR UPDATE OR DELETE '
                   'ON %I DEFERRABLE INITIALLY DEFERRED FOR EACH ROW '
                   'EXECUTE FUNCTION tulpor_change_end()',
                   table_name);
  END IF;
END
$$;

-- The watched tables that exist by now; the others get their line in the migration creating them.
SELECT tulpor_watch_table(w.name)
FROM (VALUES ('queues'), ('transactions'), ('pharmacy_sales'), ('expenses'), ('inpatient_stays'),
             ('emergency_calls')) AS w (name)
WHERE to_regclass(w.name) IS NOT NULL;
