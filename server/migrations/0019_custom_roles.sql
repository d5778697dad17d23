-- Custom roles of a clinic: a named permission map on top of a base role. A member points at one
-- through clinic_members.custom_role_id; the effective rights are the base role's defaults, then
-- this map, then the member's own override map (docs/permissions.md). Read at every request.
CREATE TABLE custom_roles (
  id          TEXT PRIMARY KEY NOT NULL,
  clinic_id   TEXT NOT NULL REFERENCES clinics (id),
  name        TEXT NOT NULL CHECK (length(name) BETWEEN 1 AND 120),
  description TEXT,
  base_role   TEXT NOT NULL CHECK (length(base_role) BETWEEN 1 AND 64),
  permissions TEXT NOT NULL DEFAULT '{}' CHECK (json_valid(permissions)),
  created_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
  updated_at  TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
CREATE INDEX custom_roles_clinic ON custom_roles (clinic_id);
