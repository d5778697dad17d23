// Uzbek in Cyrillic letters, made from the Latin spelling. The two alphabets map letter to letter
// except where the Latin one writes a sound with two signs (sh, ch, o‘, g‘, yo, yu, ya, ye, ts) or
// where a borrowed word keeps its Russian spelling in Cyrillic (инкассация, купюра): those words
// are listed in the exceptions table below.

/** Words kept in Latin letters in every table: names of products and marks of the trade. */
export const SHARED_LATIN_TERMS = [
  "Tulpor",
  "QR",
  "SMS",
  "PIN",
  "OTP",
  "URL",
  "ID",
  "POS",
  "HTML",
  "Google",
  "Click",
  "Payme",
  "Humo",
  "Uzcard",
  "Customer",
  "Pass",
  "Argon2id",
  "Email",
  "RRGGBB",
  "X",
  "IP",
  "LAN",
  "USB",
  "ESC",
  "px",
  "Uzum",
  "Kaspi",
  "SKU",
  "LOINC",
  "ICD",
  "UUID",
  "i18n",
  "lucide",
  "hex",
  "csv",
  "UZS",
  "PDF",
] as const;

/**
 * Words whose Cyrillic form is not the letter-by-letter one, written in lower case; a word is
 * matched without regard to case and keeps the case of its first letter.
 */
export const UZ_CYRILLIC_EXCEPTIONS: Readonly<Record<string, string>> = {
  inkasatsiya: "инкассация",
  "inkasatsiya'dan": "инкассациядан",
  inkassator: "инкассатор",
  kupura: "купюра",
  "telegram'dan": "телеграмдан",
  "bot'ga": "ботга",
  rasxotlar: "расходлар",
  vozvrat: "возврат",
  menejer: "менеджер",
  avtomatik: "автоматик",
  kompyuter: "компьютер",
  kompyuterning: "компьютернинг",
  kompyuterda: "компьютерда",
  tranzaksiya: "транзакция",
  konsultatsiya: "консультация",
};

const APOSTROPHES = "ʻʼ‘’'`";

const SINGLE: Readonly<Record<string, string>> = {
  a: "а",
  b: "б",
  c: "с",
  d: "д",
  e: "е",
  f: "ф",
  g: "г",
  h: "ҳ",
  i: "и",
  j: "ж",
  k: "к",
  l: "л",
  m: "м",
  n: "н",
  o: "о",
  p: "п",
  q: "қ",
  r: "р",
  s: "с",
  t: "т",
  u: "у",
  v: "в",
  w: "в",
  x: "х",
  y: "й",
  z: "з",
};

const VOWELS = new Set(["a", "e", "i", "o", "u"]);

function isApostrophe(ch: string | undefined): boolean {
  return ch !== undefined && ch.length === 1 && APOSTROPHES.includes(ch);
}

function isLetter(ch: string | undefined): boolean {
  return ch !== undefined && /\p{L}/u.test(ch);
}

function withCase(cyrillic: string, source: string, next: string | undefined): string {
  if (source === source.toLowerCase()) return cyrillic;
  // "SH" in a word of capitals stays all capitals; "Sh" at a word's start is a capital letter.
  const allCaps = source.length > 1 ? source === source.toUpperCase() : next !== undefined && next !== next.toLowerCase();
  if (allCaps || cyrillic.length === 1) return cyrillic.toUpperCase();
  return cyrillic.charAt(0).toUpperCase() + cyrillic.slice(1);
}

/** One word of letters (and modifier signs) from Latin to Cyrillic, by the letter rules. */
function wordByLetters(word: string): string {
  let out = "";
  let i = 0;
  while (i < word.length) {
    const ch = word.charAt(i);
    const lower = ch.toLowerCase();
    const next = word.charAt(i + 1);
    const nextLower = next.toLowerCase();
    const atStart = i === 0;
    const prevLower = i > 0 ? word.charAt(i - 1).toLowerCase() : "";

    if ((lower === "o" || lower === "g") && isApostrophe(next)) {
      out += withCase(lower === "o" ? "ў" : "ғ", ch, word.charAt(i + 2));
      i += 2;
      continue;
    }
    if (isApostrophe(ch)) {
      // The glottal stop between letters; elsewhere the sign is a quotation mark and stays.
      out += isLetter(word.charAt(i - 1)) && isLetter(next) ? "ъ" : ch;
      i += 1;
      continue;
    }
    const pair = lower + nextLower;
    if (pair === "sh" || pair === "ch" || pair === "ts") {
      out += withCase(pair === "sh" ? "ш" : pair === "ch" ? "ч" : "ц", ch + next, word.charAt(i + 2));
      i += 2;
      continue;
    }
    if (lower === "y" && "oaue".includes(nextLower) && nextLower !== "") {
      // "yo‘" is й + ў, not ё.
      if (!(nextLower === "o" && isApostrophe(word.charAt(i + 2)))) {
        const letter = nextLower === "o" ? "ё" : nextLower === "u" ? "ю" : nextLower === "a" ? "я" : "е";
        out += withCase(letter, ch + next, word.charAt(i + 2));
        i += 2;
        continue;
      }
    }
    if (lower === "e") {
      out += withCase(atStart || VOWELS.has(prevLower) ? "э" : "е", ch, next);
      i += 1;
      continue;
    }
    const single = SINGLE[lower];
    out += single === undefined ? ch : withCase(single, ch, next);
    i += 1;
  }
  return out;
}

function exceptionFor(word: string, exceptions: Readonly<Record<string, string>>): string | undefined {
  const found = exceptions[word.toLowerCase()];
  if (found === undefined) return undefined;
  const first = word.charAt(0);
  return first !== first.toLowerCase() ? found.charAt(0).toUpperCase() + found.slice(1) : found;
}

const SHARED = new Set<string>(SHARED_LATIN_TERMS);

/** A word: Latin letters and digits, with the sign after o and g and apostrophes between letters. */
const WORD = new RegExp(`[A-Za-z0-9](?:[A-Za-z0-9]|(?<=[oOgG])[${APOSTROPHES}]|[${APOSTROPHES}](?=[A-Za-z]))*`, "g");
/** Interpolation slots ("{{count}}") are names, never text. */
const SLOT = /(\{\{[^}]*\}\})/;

/**
 * The Cyrillic form of an Uzbek (Latin) text: shared Latin terms and interpolation slots stay as
 * they are, words of the exceptions table take their listed form, every other word goes letter
 * by letter.
 */
export function uzbekToCyrillic(text: string, exceptions: Readonly<Record<string, string>> = UZ_CYRILLIC_EXCEPTIONS): string {
  return text
    .split(SLOT)
    .map((part) =>
      SLOT.test(part)
        ? part
        : part.replace(WORD, (word) => {
            if (SHARED.has(word)) return word;
            return exceptionFor(word, exceptions) ?? wordByLetters(word);
          }),
    )
    .join("");
}

/** Every text of a table in Cyrillic, keys and nesting unchanged. */
export function uzbekTreeToCyrillic<T extends { [key: string]: unknown }>(tree: T): T {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(tree)) {
    out[key] = typeof value === "string" ? uzbekToCyrillic(value) : uzbekTreeToCyrillic(value as { [key: string]: unknown });
  }
  return out as T;
}
