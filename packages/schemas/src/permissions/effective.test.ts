import { describe, expect, it } from "vitest";
import { ALL_PERMISSIONS } from "./catalog";
import type { PermissionKey } from "./catalog-keys";
import { readCaseTable } from "./cases";
import { computeEffectivePermissions, hasAllPermissions, hasAnyPermission, type PermissionGrantMap } from "./effective";

const table = readCaseTable();

// The table's maps are whatever a stored map may hold; the function is meant to cope with each.
const asMap = (value: unknown) => value as PermissionGrantMap | null | undefined;

describe("computeEffectivePermissions", () => {
  it.each(table.effective)("$name", (testCase) => {
    const result = computeEffectivePermissions(testCase.role, asMap(testCase.custom), asMap(testCase.override));
    for (const [key, value] of Object.entries(testCase.expect ?? {})) {
      expect(Object.hasOwn(result, key), key).toBe(true);
      expect(result[key], key).toBe(value);
    }
    if (testCase.every !== undefined) {
      expect(ALL_PERMISSIONS.filter((key) => result[key] !== testCase.every)).toEqual([]);
    }
    if (testCase.held !== undefined) {
      const held = Object.keys(result).filter((key) => result[key] === true);
      expect(held.sort()).toEqual([...testCase.held].sort());
    }
    for (const key of testCase.absent ?? []) {
      expect(Object.hasOwn(result, key), key).toBe(false);
    }
    for (const key of ALL_PERMISSIONS) {
      expect(typeof result[key], key).toBe("boolean");
    }
  });
});

describe("hasAnyPermission and hasAllPermissions", () => {
  it.each(table.checks)("$name", (testCase) => {
    const map = computeEffectivePermissions(testCase.role, asMap(testCase.custom), asMap(testCase.override));
    // The table also asks about keys outside the catalog, which a stored map may hold.
    const keys = testCase.keys as PermissionKey[];
    expect({ any: hasAnyPermission(map, keys), all: hasAllPermissions(map, keys) }).toEqual({
      any: testCase.any,
      all: testCase.all,
    });
  });
});
