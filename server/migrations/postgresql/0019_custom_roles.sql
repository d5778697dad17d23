-- PostgreSQL twin of ../0019_custom_roles.sql: a clinic's custom roles (a named permission map on
-- top of a base role, docs/permissions.md).
CREATE TABLE custom_roles (
  id          TEXT PRIMARY KEY NOT NULL,
  clinic_id   TEXT NOT NULL REFERENCES clinics (id),
  name        TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 120),
  description TEXT,
  base_role   TEXT NOT NULL CHECK (length(base_role) BETWEEN 1 AND 64),
  permissions TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(permissions)),
  created_at  TEXT NOT NULL DEFAULT utc_now_text(),
  updated_at  TEXT NOT NULL DEFAULT utc_now_text()
);
CREATE INDEX custom_roles_clinic ON custom_roles (clinic_id);
