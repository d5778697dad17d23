-- Settings of this server installation (not of a clinic): one text value per key.
-- Later steps keep here, for example, the instance id and the first-start demo marker.
CREATE TABLE server_settings (
  key        TEXT PRIMARY KEY NOT NULL CHECK (length(key) BETWEEN 1 AND 100),
  value      TEXT NOT NULL,
  updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
) WITHOUT ROWID;

-- A random id of this installation, made once when the database is created.
INSERT INTO server_settings (key, value) VALUES ('instance_id', lower(hex(randomblob(16))));
