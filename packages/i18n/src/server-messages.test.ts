import { readdirSync, readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { describe, expect, it } from "vitest";
import { LOCALES } from "./locales";
import catalog from "./server-messages.json";
import { uzbekToCyrillic } from "./uzbek-cyrillic";
import { looksUzbekLatin } from "./uzbek-text";

/** Every language the server answers in besides the Uzbek (Latin) of the key. */
const TRANSLATED: readonly string[] = LOCALES.filter((locale) => locale !== "uz-Latn");
const ROOT = resolve(import.meta.dirname, "../../..");
const SERVER = join(ROOT, "server/src");
/** The shared record rules, whose messages the server's validation answers with. */
const RECORDS = join(ROOT, "packages/schemas/src/records/records.schema.json");

/**
 * Parts of the server whose Uzbek texts never reach the interface as an answer: the demo clinic's
 * seed data (names, catalog rows, accounts), the test payment provider's own page, and the
 * realtime channel, whose replies are read by the client library and not shown.
 */
const NOT_ANSWERING = ["demo/", "auth/demo.cpp", "sandbox/", "realtime/"];

/** Uzbek texts elsewhere that are data, not messages: stored with a record or read as a code. */
const NOT_MESSAGES = new Set([
  // Reasons written into the ledger with the posting.
  "Ochilishdagi farq",
  "O'chirildi",
  "Tahrirlandi: ",
  // Encashment destinations, sent by the desk as codes.
  "Seyf",
  "Inkassator",
  "Boshqa",
  // The text of a notification stored for the administrators, and its durations.
  ": ketma-ket ",
  " daqiqa",
  " marta noto‘g‘ri PIN kiritildi. PIN ",
  "ga, ",
  " gacha bloklandi (",
  "-blok). Operatorni tekshiring yoki blokni oching.",
  // Summaries written into the activity log with the change, shown later as recorded.
  "Navbat so'rovi tasdiqlandi",
  "Navbat so'rovi rad etildi",
  "Qabul belgilandi",
  "Qabul o'chirildi",
  "Bemor ro'yxatga olindi",
  "Bemor ma'lumoti yangilandi",
  "Bemor arxivlandi",
  "Bemor uchun bot login yaratildi",
  "Bemor bot paroli yangilandi",
  "Bemor bot logini o'chirildi",
  "Jurnal PIN-kodi o'zgartirildi",
  "To'lov tahrirlandi: ",
  "To'lov Savatchaga o'chirildi",
  "To'lov Savatchadan qaytarildi",
  "Qabulxona to'lovi: ",
  // Reasons written into the ledger with a reversal, and the title kept with a payment in the bin.
  "Rasxot bekor qilindi",
  "Savatchaga o'chirildi: ",
  "Savatchadan qaytarildi",
  "To'lov ",
  // Room tiers, stored and sent as codes; the interface names them from its own table.
  "depozit",
  "lyuks",
  "standart",
  // Hours of a PIN lock, written into the stored notification with its other durations.
  " soat",
  // The bot login's field: the key of a request body, of fieldErrors and of the activity log's record.
  "username",
]);

/** An SQL statement held in an ordinary string (raw strings are stepped over already). */
const SQL = /^(?:SELECT|INSERT INTO|UPDATE|DELETE FROM|WITH) /;
/** An error code the interface reads, never shows: capitals, digits and underscores only. */
const ERROR_CODE = /^[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+$/;

/** True for a literal that is code the server sends or runs, never a text shown to a user. */
export function isCode(text: string): boolean {
  return SQL.test(text) || ERROR_CODE.test(text);
}

const PLACEHOLDER = /\{(\w+)\}/g;

type Texts = Record<string, string>;
const exact: Record<string, Texts> = catalog.exact;
const patterns: Record<string, Texts> = catalog.pattern;
const rows = [...Object.entries(exact), ...Object.entries(patterns)].map(([uzbek, texts]) => ({ uzbek, texts }));

/** The literal pieces of a pattern, between its placeholders. */
const piecesOf = (pattern: string) => pattern.split(PLACEHOLDER).filter((_, at) => at % 2 === 0).filter((piece) => piece !== "");
const placeholdersOf = (text: string) => [...text.matchAll(PLACEHOLDER)].map(([, name]) => name).sort().join();
/** Uzbek Cyrillic of a key: the transliteration of its text, placeholders kept. */
const cyrillicOf = (uzbek: string) => uzbek.split(/(\{\w+\})/).map((part, at) => (at % 2 ? part : uzbekToCyrillic(part))).join("");

interface Literal {
  file: string;
  line: number;
  text: string;
}

const ESCAPES: Record<string, string> = { n: "\n", t: "\t", '"': '"', "'": "'", "\\": "\\" };

/**
 * The string literals of one C++ source, adjacent ones joined as the compiler joins them;
 * comments, character literals and raw strings (SQL) are stepped over.
 */
export function cppStringLiterals(source: string, file = ""): Literal[] {
  const out: Literal[] = [];
  let at = 0;
  let line = 1;
  let pending: Literal | undefined;
  let gapOnlyBlank = false;
  const flush = () => {
    if (pending) out.push(pending);
    pending = undefined;
  };
  while (at < source.length) {
    const ch = source[at];
    if (ch === "\n") line++;
    if (source.startsWith("//", at)) {
      at = source.indexOf("\n", at);
      if (at < 0) break;
      continue;
    }
    if (source.startsWith("/*", at)) {
      const end = source.indexOf("*/", at + 2);
      line += source.slice(at, end).split("\n").length - 1;
      at = end + 2;
      continue;
    }
    const raw = /^R"([^(\s]*)\(/.exec(source.slice(at, at + 20));
    if (raw) {
      const delimiter = raw[1] ?? "";
      const end = source.indexOf(`)${delimiter}"`, at);
      line += source.slice(at, end).split("\n").length - 1;
      at = end + delimiter.length + 2;
      flush();
      continue;
    }
    if (ch === "'") {
      const end = /^'(?:\\.|[^'\\])*'/.exec(source.slice(at));
      at += end ? end[0].length : 1;
      flush();
      continue;
    }
    if (ch === '"') {
      let text = "";
      let i = at + 1;
      while (i < source.length && source[i] !== '"') {
        if (source[i] === "\\") {
          const escaped = source[i + 1] ?? "";
          text += ESCAPES[escaped] ?? escaped;
          i += 2;
        } else {
          text += source[i] ?? "";
          i++;
        }
      }
      if (pending && gapOnlyBlank) pending.text += text;
      else {
        flush();
        pending = { file, line, text };
      }
      gapOnlyBlank = true;
      at = i + 1;
      continue;
    }
    if (!/\s/.test(ch ?? "")) gapOnlyBlank = false;
    at++;
  }
  flush();
  return out;
}

function serverFiles(): string[] {
  return readdirSync(SERVER, { recursive: true, encoding: "utf8" }).filter((file) => /\.(cpp|h|h\.in)$/.test(file));
}

/** The validation rules' messages ({n} and the like are filled in by the server). */
function recordMessages(): string[] {
  const records = JSON.parse(readFileSync(RECORDS, "utf8")) as { messages: Record<string, string>; patterns: { message: string }[] };
  return [...Object.values(records.messages), ...records.patterns.map(({ message }) => message)];
}

/** Every Uzbek text of the server that can reach the interface in an answer. */
function serverMessages(): Literal[] {
  return serverFiles()
    .filter((file) => !NOT_ANSWERING.some((part) => file.startsWith(part)))
    .flatMap((file) => cppStringLiterals(readFileSync(join(SERVER, file), "utf8"), file))
    .filter(({ text }) => looksUzbekLatin(text) && !isCode(text) && !NOT_MESSAGES.has(text));
}

describe("reading the server's sources", () => {
  it("finds string literals, joins adjacent ones and steps over comments, characters and raw strings", () => {
    const source = [
      'const char* a = "Bemor topilmadi"; // "not this"',
      '/* "nor this" */ throw ApiError(409, "X", "Birinchi qism "',
      '                                       "ikkinchi qism");',
      "char q = '\"'; auto sql = R\"(SELECT \"x\" FROM t)\";",
      'f("Parol kamida " + std::to_string(n) + " belgi \\"bor\\"");',
    ].join("\n");
    expect(cppStringLiterals(source).map(({ line, text }) => [line, text])).toEqual([
      [1, "Bemor topilmadi"],
      [2, "X"],
      [2, "Birinchi qism ikkinchi qism"],
      [5, "Parol kamida "],
      [5, ' belgi "bor"'],
    ]);
  });

  it("tells Uzbek messages from English logs and code", () => {
    const cases: [string, boolean][] = [
      ["Bemor topilmadi", true],
      ["Token allaqachon ishlatilgan", true],
      ["So'rov tanasi juda katta", true],
      ["Email kiritilmagan", true],
      ["the backup failed: ", false],
      ["tulpor-server: the store is at schema version ", false],
      ["SELECT id FROM patients WHERE clinic_id = ?1", false],
      ["provider's token answer is not JSON", false],
      ["application/json; charset=utf-8", false],
    ];
    expect(cases.map(([text]) => [text, looksUzbekLatin(text)])).toEqual(cases);
  });
  it("takes SQL and error codes for code, and a message naming them for a message", () => {
    const cases: [string, boolean][] = [
      ["SELECT 1 FROM patient_bot_accounts WHERE username_key = ?1", true],
      ["DELETE FROM patient_bot_accounts WHERE clinic_id = ?1 RETURNING id, username", true],
      ["USERNAME_TAKEN", true],
      ["REQUEST_NOT_PENDING", true],
      ["Bu username band", false],
      ["PIN 4-8 raqamdan iborat bo'lishi kerak", false],
      ["Selected bemor", false],
      ["PIN", false],
    ];
    expect(cases.map(([text]) => [text, isCode(text)])).toEqual(cases);
  });
});

describe("the server's message catalog", () => {
  it("gives every message in every offered language, the Cyrillic one written from the key", () => {
    const wrong = rows.flatMap(({ uzbek, texts }) => [
      ...TRANSLATED.filter((locale) => !(texts[locale] ?? "").trim()).map((locale) => `${uzbek}: no ${locale}`),
      ...(texts["uz-Cyrl"] === cyrillicOf(uzbek) ? [] : [`${uzbek}: uz-Cyrl is not its transliteration`]),
      ...Object.keys(texts).filter((locale) => !TRANSLATED.includes(locale)).map((locale) => `${uzbek}: unknown ${locale}`),
    ]);
    expect(wrong).toEqual([]);
  });

  it("keeps every placeholder of a pattern in each translation", () => {
    const wrong = Object.entries(patterns).flatMap(([uzbek, texts]) =>
      Object.entries(texts)
        .filter(([, text]) => placeholdersOf(text) !== placeholdersOf(uzbek))
        .map(([locale]) => `${uzbek}: ${locale}`),
    );
    expect(wrong).toEqual([]);
  });

  it("is keyed by texts the server says, so a reworded message is noticed", () => {
    const said = new Set([...serverFiles().flatMap((file) => cppStringLiterals(readFileSync(join(SERVER, file), "utf8"))).map(({ text }) => text), ...recordMessages()]);
    const unsaid = [
      ...Object.keys(exact).filter((uzbek) => !said.has(uzbek)),
      ...Object.keys(patterns).filter((uzbek) => !said.has(uzbek) && piecesOf(uzbek).some((piece) => !said.has(piece))),
    ];
    expect(unsaid).toEqual([]);
  });

  it("holds every Uzbek message the server can answer with", () => {
    const pieces = new Set(Object.keys(patterns).flatMap(piecesOf));
    const missing = serverMessages()
      .filter(({ text }) => !(text in exact) && !pieces.has(text))
      .map(({ file, line, text }) => `${file}:${line}: ${text}`);
    const rules = recordMessages().filter((text) => !(text in exact) && !(text in patterns));
    expect({ missing, rules }).toEqual({ missing: [], rules: [] });
  });
});
