import { describe, expect, it } from "vitest";
import { ADMIN_ROLES, BASE_ROLES, OWNER_ROLES } from "../roles";
import {
  ALL_PERMISSIONS,
  CATALOG_ROLE_GROUPS,
  DANGEROUS_PERMISSIONS,
  PERMISSION_MODULES,
  PERMISSION_PRESETS,
  PERMISSIONS_CATALOG_VERSION,
  ROLE_DEFAULT_PERMISSIONS,
} from "./catalog";
import { PERMISSION_KEYS } from "./catalog-keys";
import { readCaseTable } from "./cases";
import catalog from "./catalog.json";
import { roleDefaultPermissionSet } from "./effective";

const { structure } = readCaseTable();
const known = new Set<string>(ALL_PERMISSIONS);

describe("permission catalog", () => {
  it("has the modules and keys of its version, each key once", () => {
    // Adding a key changes the catalog version as well; the server keeps the same table.
    expect({
      version: PERMISSIONS_CATALOG_VERSION,
      modules: Object.keys(PERMISSION_MODULES).length,
      keys: ALL_PERMISSIONS.length,
      distinct: known.size,
      dangerous: new Set(DANGEROUS_PERMISSIONS).size,
      presets: PERMISSION_PRESETS.length,
    }).toEqual({ version: "2.2.0", ...structure, distinct: structure.keys });
  });

  it("lists keys in module order, and the written key list matches the catalog", () => {
    const fromModules = Object.entries(PERMISSION_MODULES).flatMap(([module, actions]) =>
      actions.map((action) => `${module}.${action}`),
    );
    expect(ALL_PERMISSIONS).toEqual(fromModules);
    // On failure: node packages/schemas/src/permissions/generate-keys.mjs
    expect([...PERMISSION_KEYS]).toEqual(fromModules);
  });

  it("names only catalog keys in role lists, presets and dangerous keys", () => {
    const listed = [
      ...Object.values(catalog.role_defaults).flatMap((list) => (list === "*" ? [] : list)),
      ...catalog.presets.flatMap((preset) => preset.permissions),
      ...catalog.dangerous,
    ];
    expect(listed.filter((key) => !known.has(key))).toEqual([]);
  });

  it("has a default list for every base role and none for others", () => {
    expect(Object.keys(catalog.role_defaults).sort()).toEqual([...BASE_ROLES].sort());
  });

  it("gives the owner roles the whole catalog", () => {
    for (const role of CATALOG_ROLE_GROUPS.owner) {
      expect(ROLE_DEFAULT_PERMISSIONS[role as "clinic_owner"]).toEqual(ALL_PERMISSIONS);
    }
  });

  it("has the same role groups as roles.ts", () => {
    expect(CATALOG_ROLE_GROUPS).toEqual({ owner: [...OWNER_ROLES], administrative: [...ADMIN_ROLES] });
  });

  it("builds presets on base roles, with a label in every language and no key twice", () => {
    for (const preset of PERMISSION_PRESETS) {
      expect(BASE_ROLES, preset.code).toContain(preset.base_role);
      expect(Object.values(preset.label_i18n).every((label) => label.length > 0), preset.code).toBe(true);
      expect(new Set(preset.permissions).size, preset.code).toBe(preset.permissions.length);
    }
  });
});

describe("roleDefaultPermissionSet", () => {
  it.each([
    { role: "doctor", listOf: "doctor" },
    { role: "clinic_admin", listOf: "clinic_admin" },
    { role: "staff", listOf: "staff" },
    { role: "super_admin", listOf: "staff" },
    { role: "unknown_role", listOf: "staff" },
    { role: "", listOf: "staff" },
    { role: "toString", listOf: "staff" },
  ] as const)("$role gets the list of $listOf", ({ role, listOf }) => {
    expect([...roleDefaultPermissionSet(role)]).toEqual(ROLE_DEFAULT_PERMISSIONS[listOf]);
  });
});
