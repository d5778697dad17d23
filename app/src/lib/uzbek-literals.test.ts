import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import ts from "typescript";
import { describe, expect, it } from "vitest";
import { looksUzbekLatin } from "../../../packages/i18n/src/uzbek-text";
import { i18n } from "./i18n";

/**
 * The interface's texts go through t(): an Uzbek text written straight into the code shows in
 * Uzbek whatever the page's language. This check reads the sources and finds Uzbek string
 * literals and JSX texts that are neither a t() default nor the label of an entry that names its
 * key (`labelKey: "…", label: "…"`).
 */
const APP = resolve(import.meta.dirname, "..");
const UI_WEB = resolve(import.meta.dirname, "../../../packages/ui-web/src");

/** Files whose Uzbek is meant to stay Uzbek, with the reason. */
const UZBEK_BY_DESIGN: Record<string, string> = {
  "lib/print-receipt/": "printouts, in the clinic's receipt language",
  "features/reception/receipt.ts": "the desk's receipt, in the clinic's receipt language",
  "features/queue/ticket.ts": "the queue ticket, in the clinic's receipt language",
  "lib/payment-method-labels.ts": "payment methods as printouts name them",
  "features/settings/printers/": "sample printouts and receipt defaults, in the receipt language",
  "features/sign-in/language-switch.tsx": "each language named in itself",
  "features/sign-in/sign-in-form.tsx": "an example address",
  "features/reception/checkout-body.ts": "reasons used as codes; the desk maps each to a key",
  "features/reception/desk-test-data.ts": "sample data for tests",
  "features/queue/queue-test-data.ts": "sample data for tests",
  "features/queue/walk-in.ts": "a service name for the printed ticket when the catalog has none",
  "features/queue/queue-actions.ts": "the reason stored with a skipped entry",
  "features/reception/use-clinic-profile.ts": "the clinic's name on printouts when it has none",
  "lib/platform.ts": "a developer's error, never shown on a page",
  "lib/shift-report/a4-pdf.ts": "the shift report's A4 PDF, printed in Uzbek",
  "lib/shift-report/thermal.ts": "the shift report's receipt-width printout, printed in Uzbek",
  "lib/shift-report/format.ts": "amounts of the printed shift report",
  "lib/shift-report/fixture.test-data.ts": "sample data for tests",
  "features/cashier/day-z-report.ts": "the printed day Z-report, in Uzbek",
  "features/cashier/reprint.ts": "the customer's name on a reprinted receipt when the payment has no patient",
  "features/journal/entry/reprint-panel.tsx": "titles of the reprinted receipt, in the receipt language",
  "features/journal/entry/journal-entry-page.tsx": "the clinic's name on printouts when it has none",
  "features/journal/entry/service-name.ts": "the name stored with a payment line whose service has none",
  "features/patient-profile/bot-password.ts": "the sign-in text handed to the patient for the Uzbek bot",
  "lib/storage.ts": "a stored file's name when its own keeps no usable letter",
  "features/shifts/shift-report-data.ts": "the clinic's name on the printed shift report when it has none",
};

/** Areas whose texts are still written in the code, each to be routed through t(). */
const NOT_YET_TRANSLATED: Record<string, string> = {};

/**
 * Tables of Uzbek labels by code, each passed to t() as the default of `<prefix>.<code>`: every
 * label must be the Uzbek table's text of its key, so the page shows the key's translation.
 */
const LOOKED_UP_BY_CODE: { file: string; table: string; prefix: string }[] = [
  { file: "features/reception/position-labels.ts", table: "POSITION_LABELS_UZ", prefix: "reception.desk.position" },
  { file: "lib/role-labels.ts", table: "SIDEBAR_ROLE_LABELS", prefix: "nav.role" },
  { file: "lib/role-labels.ts", table: "STAFF_ROLE_LABELS", prefix: "staff.roles" },
  { file: "lib/field-labels.ts", table: "FIELD_LABELS", prefix: "common.field" },
  { file: "features/shifts/ledger-labels.ts", table: "DRAWER_ENTRY_LABELS", prefix: "cashier.ledgerKind.drawer" },
  { file: "features/shifts/ledger-labels.ts", table: "SAFE_ENTRY_LABELS", prefix: "cashier.ledgerKind.safe" },
  { file: "features/shifts/ledger-labels.ts", table: "SHIFT_STATUS_LABELS", prefix: "cashier.shiftStatus" },
  { file: "features/shifts/ledger-labels.ts", table: "REPORT_ROLE_LABELS", prefix: "cashier.reportRole" },
  { file: "features/shifts/encash-destinations.ts", table: "ENCASH_DESTINATION_LABELS", prefix: "cashier.encashTo" },
  { file: "lib/shift-report/settings.ts", table: "SHIFT_REPORT_SECTION_LABELS", prefix: "printers.shiftReport.sections" },
  { file: "lib/shift-report/settings.ts", table: "SHIFT_FONT_FAMILY_LABELS", prefix: "printers.shiftReport.families" },
  { file: "lib/shift-report/settings.ts", table: "SHIFT_FONT_WEIGHT_LABELS", prefix: "printers.shiftReport.weights" },
];

const SOURCE = /\.tsx?$/;
const TEST = /\.test\.tsx?$|\/testing\//;
const KEY = /^[a-z][\w-]*(\.[\w-]+)+$/;

interface Found {
  file: string;
  line: number;
  text: string;
}

function isTranslateCall(node: ts.Node, source: ts.SourceFile): node is ts.CallExpression {
  return ts.isCallExpression(node) && /(^|\.)t$/.test(node.expression.getText(source));
}

/** True when the literal is a t() default or sits beside the key it is looked up by. */
function translated(node: ts.Node, source: ts.SourceFile): boolean {
  const parent = node.parent;
  // A property's name is a code the page looks a text up by, never shown itself.
  if (ts.isPropertyAssignment(parent) && parent.name === node) return true;
  if (isTranslateCall(parent, source)) {
    const at = parent.arguments.indexOf(node as ts.Expression);
    // The key itself is a code, even when one of its words reads as Uzbek ("….login.username").
    if (at >= 1 || (at === 0 && KEY.test((node as ts.StringLiteral).text))) return true;
  }
  // A test id names an element for the tests, never shown.
  if (ts.isJsxAttribute(parent) && parent.name.getText(source) === "data-testid") return true;
  if (ts.isPropertyAssignment(parent) && ts.isObjectLiteralExpression(parent.parent)) {
    return parent.parent.properties.some((property) => property.name !== undefined && /Key$/.test(property.name.getText(source)));
  }
  if (ts.isArrayLiteralExpression(parent)) {
    return parent.elements.some((element) => element !== node && ts.isStringLiteral(element) && KEY.test(element.text));
  }
  return false;
}

/** Uzbek texts of one source that do not go through t(). */
export function untranslatedUzbek(file: string, text: string): Found[] {
  const source = ts.createSourceFile(file, text, ts.ScriptTarget.Latest, true, file.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS);
  const found: Found[] = [];
  const visit = (node: ts.Node) => {
    let literal: string | undefined;
    if (ts.isStringLiteral(node) || ts.isNoSubstitutionTemplateLiteral(node) || ts.isTemplateLiteralToken(node)) literal = node.text;
    else if (ts.isJsxText(node)) literal = node.text.trim();
    if (literal && looksUzbekLatin(literal) && !ts.isImportDeclaration(node.parent) && !translated(node, source)) {
      found.push({ file, line: source.getLineAndCharacterOfPosition(node.getStart(source)).line + 1, text: literal });
    }
    ts.forEachChild(node, visit);
  };
  visit(source);
  return found;
}

function sources(root: string): string[] {
  return readdirSync(root, { recursive: true, encoding: "utf8" })
    .map((file) => file.replaceAll("\\", "/"))
    .filter((file) => SOURCE.test(file) && !TEST.test(file));
}

const listed = (file: string, list: Record<string, string>) => Object.keys(list).some((path) => (path.endsWith("/") ? file.startsWith(path) : file === path));

describe("Uzbek texts written past t()", () => {
  it("finds literals and JSX texts, and lets t() defaults and keyed labels pass", () => {
    const code = [
      'const a = t("reception.desk.title", "Qabulxona");',
      'const b = { labelKey: "reception.desk.method.cash", label: "Naqd" };',
      'const c = ["uz-Latn", "settings.catalogEditor.placeholderUzLatn", "O‘zbekcha (lotin) *"];',
      'const d = { code: "card", label: "Plastik" };',
      "const e = () => <span>Bemor topilmadi</span>;",
      "const f = `${name}: ro‘yxatda yo‘q`;",
      'const g = "the backup failed";',
      'const h = t("patientProfile.login.username", "Username");',
      'const i = () => <span data-testid="bot-username">{name}</span>;',
      'const j = t("Bemor topilmadi");',
      'const k = () => <span title="Bemor topilmadi" />;',
    ].join("\n");
    expect(untranslatedUzbek("x.tsx", code).map(({ line, text }) => [line, text])).toEqual([
      [4, "Plastik"],
      [5, "Bemor topilmadi"],
      [6, ": ro‘yxatda yo‘q"],
      [10, "Bemor topilmadi"],
      [11, "Bemor topilmadi"],
    ]);
  });

  it.each([
    ["app/src", APP],
    ["packages/ui-web/src", UI_WEB],
  ])("%s shows no Uzbek text outside t()", (_name, root) => {
    const found = sources(root)
      .filter((file) => !listed(file, UZBEK_BY_DESIGN) && !listed(file, NOT_YET_TRANSLATED) && !LOOKED_UP_BY_CODE.some((table) => table.file === file))
      .flatMap((file) => untranslatedUzbek(file, readFileSync(join(root, file), "utf8")))
      .map(({ file, line, text }) => `${file}:${line}: ${text}`);
    expect(found).toEqual([]);
    // Parses every source file: seconds on a loaded machine.
  }, 60_000);

  it.each(LOOKED_UP_BY_CODE)("$table: each label is the Uzbek text of its code's key under $prefix", ({ file, table, prefix }) => {
    const source = ts.createSourceFile(file, readFileSync(join(APP, file), "utf8"), ts.ScriptTarget.Latest, true);
    const labels: [string, string][] = [];
    const visit = (node: ts.Node) => {
      if (ts.isVariableDeclaration(node) && node.name.getText(source) === table && node.initializer && ts.isObjectLiteralExpression(node.initializer)) {
        for (const property of node.initializer.properties) {
          if (ts.isPropertyAssignment(property) && ts.isStringLiteral(property.initializer)) labels.push([ts.isStringLiteral(property.name) ? property.name.text : property.name.getText(source), property.initializer.text]);
        }
      }
      ts.forEachChild(node, visit);
    };
    visit(source);
    expect(labels.length).toBeGreaterThan(0);
    const differing = labels.filter(([code, label]) => i18n.getResource("uz-Latn", "translation", `${prefix}.${code}`) !== label);
    expect(differing).toEqual([]);
  });

  it("lists only files that exist", () => {
    const files = sources(APP);
    const stale = [...Object.keys(UZBEK_BY_DESIGN), ...Object.keys(NOT_YET_TRANSLATED)].filter(
      (path) => !files.some((file) => (path.endsWith("/") ? file.startsWith(path) : file === path)),
    );
    expect(stale).toEqual([]);
  });
});
