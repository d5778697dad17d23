-- Realtime change capture is a PostgreSQL trigger (postgresql/0021_change_notifications.sql); on
-- SQLite the writer connection's hooks capture the changes, so there is nothing to create here.
SELECT 1;
