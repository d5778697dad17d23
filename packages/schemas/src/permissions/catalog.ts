import { BASE_ROLES, type BaseRole } from "../roles";
import { PERMISSION_KEYS, type PermissionKey } from "./catalog-keys";
import catalog from "./catalog.json";

/** catalog.json as read: role default lists are keys, or "*" for every key of the catalog. */
interface CatalogData {
  version: string;
  modules: readonly { module: string; actions: readonly string[] }[];
  role_groups: { owner: readonly string[]; administrative: readonly string[] };
  role_defaults: Readonly<Partial<Record<string, string | readonly string[]>>>;
  dangerous: readonly string[];
  presets: readonly {
    code: string;
    label_i18n: Readonly<Record<string, string>>;
    base_role: string;
    permissions: readonly string[];
  }[];
}

const data: CatalogData = catalog;

const knownKeys: ReadonlySet<string> = new Set(PERMISSION_KEYS);

export function isPermissionKey(key: string): key is PermissionKey {
  return knownKeys.has(key);
}

export interface PermissionPreset {
  readonly code: string;
  readonly label_i18n: Readonly<{ "uz-Latn": string; ru: string; en: string }>;
  readonly base_role: BaseRole;
  readonly permissions: readonly PermissionKey[];
}

export const PERMISSIONS_CATALOG_VERSION: string = data.version;

/** Module → its actions, modules and actions in catalog order. */
export const PERMISSION_MODULES: Readonly<Record<string, readonly string[]>> = Object.fromEntries(
  data.modules.map(({ module, actions }) => [module, actions]),
);

/** Every key, modules in catalog order and actions in module order. */
export const ALL_PERMISSIONS: readonly PermissionKey[] = data.modules.flatMap(({ module, actions }) =>
  actions.map((action) => toKey(`${module}.${action}`)),
);

/** The catalog's role groups; roles.ts keeps the same lists for code that has no catalog at hand. */
export const CATALOG_ROLE_GROUPS: Readonly<{ owner: readonly string[]; administrative: readonly string[] }> =
  data.role_groups;

/** Default keys of every base role; the owner roles hold the whole catalog. */
export const ROLE_DEFAULT_PERMISSIONS: Readonly<Record<BaseRole, readonly PermissionKey[]>> = Object.fromEntries(
  BASE_ROLES.map((role) => [role, defaultsOf(role)]),
) as Record<BaseRole, readonly PermissionKey[]>;

/** Keys whose grant and use the server audits with higher severity. */
export const DANGEROUS_PERMISSIONS: readonly PermissionKey[] = data.dangerous.map(toKey);

/** Ready-made custom-role templates. */
export const PERMISSION_PRESETS: readonly PermissionPreset[] = data.presets.map((preset) => ({
  code: preset.code,
  label_i18n: {
    "uz-Latn": labelOf(preset, "uz-Latn"),
    ru: labelOf(preset, "ru"),
    en: labelOf(preset, "en"),
  },
  base_role: toBaseRole(preset.base_role),
  permissions: preset.permissions.map(toKey),
}));

function toKey(key: string): PermissionKey {
  if (!isPermissionKey(key)) {
    throw new Error(`permission catalog: "${key}" is not a catalog key`);
  }
  return key;
}

function toBaseRole(role: string): BaseRole {
  const found = BASE_ROLES.find((known) => known === role);
  if (found === undefined) {
    throw new Error(`permission catalog: "${role}" is not a base role`);
  }
  return found;
}

function defaultsOf(role: BaseRole): readonly PermissionKey[] {
  const list = data.role_defaults[role];
  if (list === undefined) {
    throw new Error(`permission catalog: no default list for "${role}"`);
  }
  if (list === "*") {
    return ALL_PERMISSIONS;
  }
  if (typeof list === "string") {
    throw new Error(`permission catalog: the default list of "${role}" is neither a list nor "*"`);
  }
  return list.map(toKey);
}

function labelOf(preset: CatalogData["presets"][number], language: string): string {
  const label = preset.label_i18n[language];
  if (label === undefined) {
    throw new Error(`permission catalog: preset "${preset.code}" has no "${language}" label`);
  }
  return label;
}
