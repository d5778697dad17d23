/** Latin spelling of each Uzbek Cyrillic letter; an empty text drops the letter. */
const CYRILLIC_TO_LATIN: Readonly<Record<string, string>> = {
  а: "a", б: "b", в: "v", г: "g", ғ: "g", д: "d", е: "e", ё: "yo", ж: "j", з: "z", и: "i", й: "y",
  к: "k", қ: "q", л: "l", м: "m", н: "n", о: "o", ў: "o", ө: "o", п: "p", р: "r", с: "s", т: "t",
  у: "u", ф: "f", х: "x", ц: "ts", ч: "ch", ш: "sh", щ: "shch", ъ: "", ы: "y", ь: "", э: "e",
  ю: "yu", я: "ya", ҳ: "h",
};

/** Longest slug; the cut may leave a trailing "-", which stays. */
export const SLUG_MAX_LENGTH = 60;

/**
 * A clinic's web address part from its name: lower case, Uzbek Cyrillic spelled in Latin, every
 * run of other characters than a–z and 0–9 turned into one "-", no "-" at either end, at most
 * 60 characters.
 */
export function slugify(text: string): string {
  const latin = Array.from(text.toLowerCase(), (char) => CYRILLIC_TO_LATIN[char] ?? char).join("");
  return latin
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, SLUG_MAX_LENGTH);
}
