// Checks the shipped classification files: the layout the server's ICD-10 search reads, the chapter
// of every code, and the spelling rules of the Uzbek titles.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const dataDir = import.meta.dirname;

interface Table {
  header: string;
  rows: string[][];
  raw: string;
}

function readTable(name: string): Table {
  const raw = readFileSync(join(dataDir, name), "utf8");
  const lines = raw.split("\n");
  // One trailing newline, no blank lines, no carriage returns.
  expect(lines.at(-1), `${name} ends with one newline`).toBe("");
  const body = lines.slice(0, -1);
  return { header: body[0] ?? "", rows: body.slice(1).map((line) => line.split("\t")), raw };
}

const chapters = readTable("chapters.tsv");
const codes = readTable("codes.tsv");

const romanNumerals = "I II III IV V VI VII VIII IX X XI XII XIII XIV XV XVI XVII XVIII XIX XX XXI XXII".split(" ");
const categoryPattern = /^[A-Z][0-9]{2}$/;
const codePattern = /^[A-Z][0-9]{2}(\.[0-9])?$/;

function chapterOf(category: string): string | undefined {
  return chapters.rows.find(([, first = "", last = ""]) => category >= first && category <= last)?.[0];
}

describe("icd10 files", () => {
  it.each([
    ["chapters.tsv", chapters, "chapter\tfirst\tlast\ttitle_uz\ttitle_ru\ttitle_en", 6],
    ["codes.tsv", codes, "code\tchapter\ttitle_uz\ttitle_ru\ttitle_en", 5],
  ] as const)("%s has its header, a full row on every line and no stray characters", (name, table, header, columns) => {
    expect(table.raw.charCodeAt(0), `${name} has no byte-order mark`).not.toBe(0xfeff);
    expect(table.raw).not.toMatch(/\r/);
    expect(table.header).toBe(header);
    expect(table.rows.length).toBeGreaterThan(0);
    for (const row of table.rows) {
      expect(row, row.join(" | ")).toHaveLength(columns);
      for (const field of row) {
        expect(field, row.join(" | ")).not.toBe("");
        expect(field, row.join(" | ")).toBe(field.trim());
        expect(field, row.join(" | ")).not.toMatch(/ {2}|\ufffd/);
        expect(Array.from(field, (ch) => ch.charCodeAt(0)).filter((c) => c < 0x20), row.join(" | ")).toEqual([]);
      }
    }
  });

  it("lists the 22 chapters in order with ranges that neither overlap nor run backwards", () => {
    expect(chapters.rows.map(([chapter]) => chapter)).toEqual(romanNumerals);
    const ranges = chapters.rows.map(([, first = "", last = ""]) => [first, last] as const);
    for (const [first, last] of ranges) {
      expect(first).toMatch(categoryPattern);
      expect(last).toMatch(categoryPattern);
      expect(first <= last, `${first}-${last}`).toBe(true);
    }
    // Chapter XXII (U codes) sits out of alphabetical order; the others follow each other.
    const sorted = [...ranges].sort(([a], [b]) => a.localeCompare(b));
    for (let i = 1; i < sorted.length; i++) {
      const [previousFirst, previousLast] = sorted[i - 1] ?? ["", ""];
      const [first] = sorted[i] ?? [""];
      expect(previousLast < first, `${previousFirst}-${previousLast} overlaps ${first}`).toBe(true);
    }
  });

  it("holds well-formed codes, sorted and unique, each in the chapter whose range holds it", () => {
    const list = codes.rows.map(([code = ""]) => code);
    for (const [code = "", chapter] of codes.rows) {
      expect(code).toMatch(codePattern);
      expect(chapter, code).toBe(chapterOf(code.slice(0, 3)));
    }
    const duplicates = list.filter((code, i) => list.indexOf(code) !== i);
    expect(duplicates).toEqual([]);
    expect(list).toEqual([...list].sort());
  });

  it("has the category of every subcode and the first and last category of every chapter", () => {
    const present = new Set(codes.rows.map(([code = ""]) => code));
    const missing = [...present]
      .filter((code) => code.length > 3 && !present.has(code.slice(0, 3)))
      .concat(chapters.rows.flatMap(([, first = "", last = ""]) => [first, last]).filter((c) => !present.has(c)));
    // Chapter XXII's range is reserved space: only U04, U07... are in use.
    expect(missing.filter((code) => !code.startsWith("U"))).toEqual([]);
  });

  it("writes each title in its own script, the Uzbek one with ʻ and ʼ", () => {
    const titleRows: [string, string, string, string][] = [
      ...chapters.rows.map(([chapter = "", , , uz = "", ru = "", en = ""]) => [chapter, uz, ru, en] as [string, string, string, string]),
      ...codes.rows.map(([code = "", , uz = "", ru = "", en = ""]) => [code, uz, ru, en] as [string, string, string, string]),
    ];
    const problems: string[] = [];
    for (const [code, uz, ru, en] of titleRows) {
      if (/['`‘’]/.test(uz)) problems.push(`${code} uz: plain apostrophe in "${uz}"`);
      if (/[^oOgG]\u02bb/.test(uz) || uz.startsWith("\u02bb")) problems.push(`${code} uz: ʻ not after o/g in "${uz}"`);
      if (/[oOgG]\u02bc/.test(uz)) problems.push(`${code} uz: ʼ after o/g (should be ʻ) in "${uz}"`);
      if (/[\u0400-\u04ff]/.test(uz)) problems.push(`${code} uz: Cyrillic in "${uz}"`);
      if (!/[\u0400-\u04ff]/.test(ru)) problems.push(`${code} ru: no Cyrillic in "${ru}"`);
      if (/[\u0400-\u04ff]/.test(en)) problems.push(`${code} en: Cyrillic in "${en}"`);
      if (/[\u02bb\u02bc]/.test(en) || /[\u02bb\u02bc]/.test(ru)) problems.push(`${code}: Uzbek letter outside the Uzbek title`);
    }
    expect(problems).toEqual([]);
  });
});
