import { isLocale, type Locale } from "./locales";

// Dates, digit grouping and the money unit in each locale's own forms, built by hand: engines with
// reduced locale data (Debian's Chromium among them) know few of these locales and would show
// English forms. Printed receipts keep the clinic's receipt language and do not use these.

/** The so'm as each language writes it after an amount. */
export const MONEY_UNITS: Readonly<Record<Locale, string>> = {
  "uz-Latn": "so‘m",
  "uz-Cyrl": "сўм",
  ru: "сум",
  kk: "сум",
  ky: "сом",
  tg: "сӯм",
  en: "so'm",
};

/**
 * What separates groups of three digits: a no-break space in Uzbek, Russian, Kazakh, Kyrgyz and
 * Tajik ("604 000"), a comma in English ("604,000").
 */
const GROUP_SEPARATORS: Readonly<Record<Locale, string>> = {
  "uz-Latn": "\u00a0",
  "uz-Cyrl": "\u00a0",
  ru: "\u00a0",
  kk: "\u00a0",
  ky: "\u00a0",
  tg: "\u00a0",
  en: ",",
};

/** Sunday first, as Date.getDay counts. */
const WEEKDAYS: Readonly<Record<Locale, readonly string[]>> = {
  "uz-Latn": ["yakshanba", "dushanba", "seshanba", "chorshanba", "payshanba", "juma", "shanba"],
  "uz-Cyrl": ["якшанба", "душанба", "сешанба", "чоршанба", "пайшанба", "жума", "шанба"],
  ru: ["воскресенье", "понедельник", "вторник", "среда", "четверг", "пятница", "суббота"],
  kk: ["жексенбі", "дүйсенбі", "сейсенбі", "сәрсенбі", "бейсенбі", "жұма", "сенбі"],
  ky: ["жекшемби", "дүйшөмбү", "шейшемби", "шаршемби", "бейшемби", "жума", "ишемби"],
  tg: ["якшанбе", "душанбе", "сешанбе", "чоршанбе", "панҷшанбе", "ҷумъа", "шанбе"],
  en: ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"],
};

/** Month names in the form that follows a day's number. */
const MONTHS: Readonly<Record<Locale, readonly string[]>> = {
  "uz-Latn": ["yanvar", "fevral", "mart", "aprel", "may", "iyun", "iyul", "avgust", "sentabr", "oktabr", "noyabr", "dekabr"],
  "uz-Cyrl": ["январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь", "декабрь"],
  ru: ["января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа", "сентября", "октября", "ноября", "декабря"],
  kk: ["қаңтар", "ақпан", "наурыз", "сәуір", "мамыр", "маусым", "шілде", "тамыз", "қыркүйек", "қазан", "қараша", "желтоқсан"],
  ky: ["январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь", "октябрь", "ноябрь", "декабрь"],
  tg: ["январ", "феврал", "март", "апрел", "май", "июн", "июл", "август", "сентябр", "октябр", "ноябр", "декабр"],
  en: ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"],
};

function localeOf(language: string): Locale {
  return isLocale(language) ? language : "uz-Latn";
}

/** The unit written after an amount of so'm in `language` (Uzbek Latin for an unknown one). */
export function moneyUnit(language: string): string {
  return MONEY_UNITS[localeOf(language)];
}

/** A whole number with its digits grouped as `language` writes them: 604000 → "604 000", "604,000". */
export function groupDigits(amount: number, language: string): string {
  const whole = Math.trunc(amount);
  const digits = String(Math.abs(whole));
  const groups: string[] = [];
  for (let end = digits.length; end > 0; end -= 3) groups.unshift(digits.slice(Math.max(0, end - 3), end));
  return `${whole < 0 ? "-" : ""}${groups.join(GROUP_SEPARATORS[localeOf(language)])}`;
}

/** An amount of so'm as `language` writes it: "604 000 so‘m", "604 000 сум", "604,000 so'm". */
export function moneyText(amount: number, language: string): string {
  return `${groupDigits(amount, language)} ${moneyUnit(language)}`;
}

/** The weekday and the day of the month in `language`: "seshanba, 15-dekabr", "вторник, 15 декабря". */
export function longDayText(moment: Date, language: string): string {
  const locale = localeOf(language);
  const weekday = WEEKDAYS[locale][moment.getDay()] ?? "";
  const month = MONTHS[locale][moment.getMonth()] ?? "";
  const day = moment.getDate();
  if (locale === "en") return `${weekday}, ${day} ${month}`;
  // Uzbek and Kyrgyz join the day to the month with a hyphen; the others write them apart.
  const joined = locale === "uz-Latn" || locale === "uz-Cyrl" || locale === "ky" ? `${day}-${month}` : `${day} ${month}`;
  return `${weekday}, ${joined}`;
}
