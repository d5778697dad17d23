import type { TranslationTree } from "./locales";
import { TRANSLATIONS } from "./tables";

// Telling an Uzbek (Latin) text from an English one or from code (SQL, CSS, JSON keys), for the
// checks that look for texts written past the translation tables. A text counts as Uzbek when it
// has a letter pair only Uzbek writes (o‘, g‘, also with a plain apostrophe), a word ending the way
// only Uzbek words end (-madi, -magan, -ilgan, -moqda…), or a word of four letters or more that the
// Uzbek table uses and the English table does not.

const WORD = /\p{L}[\p{L}‘ʻ’'`]*/gu;
const UZBEK_LETTERS = /[oOgG][‘ʻ’`][a-zA-Z]|[oOgG]'[a-rt-zA-RT-Z]/;
const UZBEK_ENDING = /(?:madi|magan|ingan|lgan|moqda|yapti|ngiz|dagi|gacha)$/;

const normalise = (word: string) => word.toLowerCase().replace(/[ʻ’'`]/g, "‘");

function texts(tree: TranslationTree | undefined, out: string[] = []): string[] {
  for (const value of Object.values(tree ?? {})) {
    if (typeof value === "string") out.push(value);
    else texts(value, out);
  }
  return out;
}

function wordsOf(all: readonly string[]): Set<string> {
  return new Set(all.flatMap((text) => (text.match(WORD) ?? []).map(normalise)));
}

let uzbekWords: Set<string> | undefined;

/** Words of four letters or more the Uzbek (Latin) table uses and the English one does not. */
function uzbekOnlyWords(): Set<string> {
  if (!uzbekWords) {
    const english = wordsOf(texts(TRANSLATIONS.en));
    const uzbek = wordsOf(texts(TRANSLATIONS["uz-Latn"]));
    uzbekWords = new Set([...uzbek].filter((word) => word.length >= 4 && !english.has(word)));
  }
  return uzbekWords;
}

/** True when `text` reads as Uzbek in Latin letters (see above); false for English and code. */
export function looksUzbekLatin(text: string): boolean {
  if (UZBEK_LETTERS.test(text)) return true;
  const known = uzbekOnlyWords();
  return (text.match(WORD) ?? []).some((word) => {
    const plain = normalise(word);
    return known.has(plain) || (/^[a-z‘]+$/.test(plain) && UZBEK_ENDING.test(plain));
  });
}
