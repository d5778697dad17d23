#!/usr/bin/env node
// Merges hand-written title fragments into codes.tsv.
//
//   node server/data/icd10/tools/merge-titles.mjs FRAGMENT...
//
// A fragment is a UTF-8 text file with one code a line:
//
//   CODE|title_uz|title_ru|title_en
//
// Blank lines and lines starting with "#" are skipped. CODE is a 3-character category ("I10") or a
// subcode with or without its dot ("E11.9", "E119"). In the Uzbek title a plain apostrophe (', `,
// ‘ or ’) after o/O/g/G is written as the modifier letter turned comma ʻ (U+02BB), anywhere else as
// the modifier letter apostrophe ʼ (U+02BC, tutuq belgisi), so fragments can be typed on any
// keyboard. The chapter of each code comes from chapters.tsv. A code already in codes.tsv is
// replaced by the fragment's row; the result is written sorted by code.
import { readFileSync, writeFileSync, existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const dataDir = join(dirname(fileURLToPath(import.meta.url)), "..");
const codesPath = join(dataDir, "codes.tsv");
const codesHeader = "code\tchapter\ttitle_uz\ttitle_ru\ttitle_en";

export function uzbekApostrophes(text) {
  return text.replace(/([oOgG])['`‘’ʼ]/g, "$1\u02bb").replace(/['`‘’]/g, "\u02bc");
}

export function normaliseCode(raw) {
  const code = raw.trim().toUpperCase();
  const m = /^([A-Z][0-9]{2})\.?([0-9X])?$/.exec(code);
  if (!m) throw new Error(`bad code "${raw}"`);
  return m[2] === undefined ? m[1] : `${m[1]}.${m[2]}`;
}

function readChapters() {
  const lines = readFileSync(join(dataDir, "chapters.tsv"), "utf8").trimEnd().split("\n").slice(1);
  return lines.map((line) => {
    const [chapter, first, last] = line.split("\t");
    return { chapter, first, last };
  });
}

function chapterOf(chapters, code) {
  const category = code.slice(0, 3);
  const hit = chapters.find((c) => category >= c.first && category <= c.last);
  if (!hit) throw new Error(`${code} lies in no chapter`);
  return hit.chapter;
}

function clean(text, where) {
  const t = text.replace(/\s+/g, " ").trim();
  if (t === "") throw new Error(`${where}: empty title`);
  return t;
}

function main(fragments) {
  const chapters = readChapters();
  const rows = new Map();
  if (existsSync(codesPath)) {
    for (const line of readFileSync(codesPath, "utf8").trimEnd().split("\n").slice(1)) {
      if (line === "") continue;
      rows.set(line.split("\t")[0], line);
    }
  }
  for (const file of fragments) {
    const seen = new Set();
    readFileSync(file, "utf8")
      .split("\n")
      .forEach((line, i) => {
        const where = `${file}:${i + 1}`;
        if (line.trim() === "" || line.startsWith("#")) return;
        const parts = line.split("|");
        if (parts.length !== 4) throw new Error(`${where}: expected 4 fields, got ${parts.length}`);
        const code = normaliseCode(parts[0]);
        if (seen.has(code)) throw new Error(`${where}: ${code} twice in one fragment`);
        seen.add(code);
        const uz = uzbekApostrophes(clean(parts[1], where));
        const ru = clean(parts[2], where);
        const en = clean(parts[3], where);
        rows.set(code, [code, chapterOf(chapters, code), uz, ru, en].join("\t"));
      });
  }
  const sorted = [...rows.keys()].sort();
  writeFileSync(codesPath, [codesHeader, ...sorted.map((c) => rows.get(c))].join("\n") + "\n");
  console.log(`codes.tsv: ${sorted.length} codes`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2));
}
