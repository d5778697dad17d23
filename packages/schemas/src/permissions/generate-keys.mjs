// Writes catalog-keys.ts, the literal list of permission keys that gives `PermissionKey` its type,
// from catalog.json. Run after changing the catalog:
//   node packages/schemas/src/permissions/generate-keys.mjs
// catalog.test.ts fails while the written list and the catalog differ.
import { readFileSync, writeFileSync } from "node:fs";

const catalogUrl = new URL("./catalog.json", import.meta.url);
const outputUrl = new URL("./catalog-keys.ts", import.meta.url);

const catalog = JSON.parse(readFileSync(catalogUrl, "utf8"));
const keys = catalog.modules.flatMap(({ module, actions }) => actions.map((action) => `${module}.${action}`));

const text = [
  "// Written by generate-keys.mjs from catalog.json; do not edit by hand.",
  "export const PERMISSION_KEYS = [",
  ...keys.map((key) => `  ${JSON.stringify(key)},`),
  "] as const;",
  "",
  "/** A key of the permission catalog, `module.action`. */",
  "export type PermissionKey = (typeof PERMISSION_KEYS)[number];",
  "",
].join("\n");

writeFileSync(outputUrl, text);
