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

// The 3-character categories of ICD-10 (WHO, with the 2019 updates and the COVID-19 codes), as runs of
// consecutive codes; the gaps between runs are unused codes.
const categoryRuns = `
A00-A09 A15-A28 A30-A44 A46 A48-A60 A63-A71 A74-A75 A77-A96 A98-A99 B00-B09 B15-B27 B30
B33-B60 B64-B83 B85-B92 B94-B99 C00-C26 C30-C34 C37-C41 C43-C58 C60-C86 C88 C90-C97 D00-D07
D09-D48 D50-D53 D55-D77 D80-D84 D86 D89 E00-E07 E10-E16 E20-E32 E34-E35 E40-E46 E50-E56
E58-E61 E63-E68 E70-E80 E83-E90 F00-F07 F09-F25 F28-F34 F38-F45 F48 F50-F55 F59-F66 F68-F73
F78-F84 F88-F95 F98-F99 G00-G14 G20-G26 G30-G32 G35-G37 G40-G41 G43-G47 G50-G64 G70-G73
G80-G83 G90-G99 H00-H06 H10-H11 H13 H15-H22 H25-H28 H30-H36 H40 H42-H55 H57-H62 H65-H75
H80-H83 H90-H95 I00-I02 I05-I13 I15 I20-I28 I30-I52 I60-I74 I77-I89 I95 I97-I99 J00-J06
J09-J18 J20-J22 J30-J47 J60-J70 J80-J82 J84-J86 J90-J96 J98-J99 K00-K14 K20-K23 K25-K31
K35-K38 K40-K46 K50-K52 K55-K67 K70-K77 K80-K83 K85-K87 K90-K93 L00-L05 L08 L10-L14 L20-L30
L40-L45 L50-L60 L62-L68 L70-L75 L80-L95 L97-L99 M00-M03 M05-M25 M30-M36 M40-M43 M45-M51
M53-M54 M60-M63 M65-M68 M70-M73 M75-M77 M79-M96 M99 N00-N08 N10-N23 N25-N37 N39-N51 N60-N64
N70-N77 N80-N99 O00-O08 O10-O16 O20-O26 O28-O36 O40-O48 O60-O75 O80-O92 O94-O99 P00-P05
P07-P08 P10-P15 P20-P29 P35-P39 P50-P61 P70-P72 P74-P78 P80-P81 P83 P90-P96 Q00-Q07 Q10-Q18
Q20-Q28 Q30-Q45 Q50-Q56 Q60-Q87 Q89-Q93 Q95-Q99 R00-R07 R09-R23 R25-R27 R29-R36 R39-R65
R68-R87 R89-R96 R98-R99 S00-S99 T00-T71 T73-T75 T78-T88 T90-T98 U04 U07-U10 U82-U85 V01-V06
V09-V99 W00-W46 W49-W60 W64-W70 W73-W81 W83-W94 W99 X00-X06 X08-X54 X57-X99 Y00-Y36 Y40-Y66
Y69-Y91 Y95-Y98 Z00-Z04 Z08-Z13 Z20-Z65 Z70-Z76 Z80-Z99`;

function classificationCategories(): string[] {
  return categoryRuns
    .trim()
    .split(/\s+/)
    .flatMap((run) => {
      const [first = "", last = first] = run.split("-");
      const letter = first.slice(0, 1);
      const from = Number(first.slice(1));
      const to = Number(last.slice(1));
      return Array.from({ length: to - from + 1 }, (_, i) => `${letter}${String(from + i).padStart(2, "0")}`);
    });
}

function hasControlCharacter(text: string): boolean {
  return Array.from(text).some((ch) => ch.charCodeAt(0) < 0x20);
}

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
    const bad = table.rows.filter(
      (row) =>
        row.length !== columns ||
        row.some((field) => field === "" || field !== field.trim() || / {2}|\ufffd/.test(field) || hasControlCharacter(field)),
    );
    expect(bad.map((row) => row.join(" | "))).toEqual([]);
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
    expect(list.filter((code) => !codePattern.test(code))).toEqual([]);
    const misplaced = codes.rows.filter(([code = "", chapter]) => chapter !== chapterOf(code.slice(0, 3)));
    expect(misplaced.map(([code, chapter]) => `${code} in ${chapter}`)).toEqual([]);
    const duplicates = list.filter((code, i) => list.indexOf(code) !== i);
    expect(duplicates).toEqual([]);
    expect(list).toEqual([...list].sort());
  });

  it("has exactly the categories of the classification, and the category of every subcode", () => {
    const present = new Set(codes.rows.map(([code = ""]) => code));
    const expected = new Set(classificationCategories());
    const categories = [...present].filter((code) => categoryPattern.test(code));
    expect([...expected].filter((code) => !present.has(code)), "missing categories").toEqual([]);
    expect(categories.filter((code) => !expected.has(code)), "codes that are no category").toEqual([]);
    const orphans = [...present].filter((code) => code.length > 3 && !present.has(code.slice(0, 3)));
    expect(orphans, "subcodes without their category").toEqual([]);
    // Every chapter's range starts and ends on a real category, but for the reserved U range.
    const badBounds = chapters.rows
      .filter(([chapter]) => chapter !== "XXII")
      .flatMap(([, first = "", last = ""]) => [first, last])
      .filter((code) => !expected.has(code));
    expect(badBounds).toEqual([]);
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
      if (/[^\x20-\x7e]/.test(en)) problems.push(`${code} en: not plain ASCII in "${en}"`);
      if (/[\u02bb\u02bc]/.test(en) || /[\u02bb\u02bc]/.test(ru)) problems.push(`${code}: Uzbek letter outside the Uzbek title`);
      // A Latin look-alike inside a Cyrillic word (or the reverse) hides the title from a search typed
      // on the other keyboard.
      for (const title of [uz, ru, en]) {
        if (/[A-Za-z][\u0400-\u04ff]|[\u0400-\u04ff][A-Za-z]/.test(title)) problems.push(`${code}: mixed scripts in "${title}"`);
      }
    }
    expect(problems).toEqual([]);
  });
});
