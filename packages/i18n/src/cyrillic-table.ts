import type { TranslationTable } from "./locales";
import { uzbekTreeToCyrillic } from "./uzbek-cyrillic";

/** The source of `tables/uz-cyrl.ts`: the Latin table in Cyrillic letters, as a module. */
export function cyrillicTableSource(latin: TranslationTable): string {
  const table = uzbekTreeToCyrillic(latin);
  return [
    "// Written by uzbekToCyrillic from the Uzbek (Latin) table; do not edit by hand. Change the Latin",
    "// table or the exceptions of uzbek-cyrillic.ts, then write it anew with",
    "// `npx vitest run packages/i18n/src/tables.test.ts -u`.",
    'import type { TranslationTable } from "../locales";',
    "",
    `export const uzCyrl: TranslationTable = ${JSON.stringify(table, null, 2)};`,
    "",
  ].join("\n");
}
