import { describe, expect, it } from "vitest";
import { uzbekToCyrillic, uzbekTreeToCyrillic } from "./uzbek-cyrillic";

describe("Uzbek from Latin to Cyrillic letters", () => {
  it.each([
    ["one letter to one letter", "Bemor qabul qilish", "Бемор қабул қилиш"],
    ["a word ending in g or o, with or without the sign", "qo‘shing — keng, bo, Yorug‘ mavzu, bo‘", "қўшинг — кенг, бо, Ёруғ мавзу, бў"],
    ["sh, ch and the sounds written with a sign", "Shifokor chaqirildi, o‘zgartirish, bog‘langan", "Шифокор чақирилди, ўзгартириш, боғланган"],
    ["every apostrophe form after o and g", "O'zbekcha to’lov yo‘q Qorong‘i Sug’urta", "Ўзбекча тўлов йўқ Қоронғи Суғурта"],
    ["yo before ‘ is й and ў, not ё", "Yo‘nalish yo‘llanma", "Йўналиш йўлланма"],
    ["yo, yu, ya, ye", "Yordam, Menyu, Yangi, Yetishmagan", "Ёрдам, Меню, Янги, Етишмаган"],
    ["e at a word's start and after a vowel is э", "Erkak Ekran poet kerak", "Эркак Экран поэт керак"],
    ["ts of borrowed words is ц", "Statsionar Farmatsevt retsept", "Стационар Фармацевт рецепт"],
    ["the glottal stop between letters is ъ", "ma'lumot Noma’lum ma‘lumotlarini", "маълумот Номаълум маълумотларини"],
    ["capitals: a word's first letter and words in capitals", "NAVBAT RAQAMI, JAMI, SHOSH Shosh", "НАВБАТ РАҚАМИ, ЖАМИ, ШОШ Шош"],
    ["interpolation slots stay as they are", "{{count}} ta xizmat, jami {{total}}", "{{count}} та хизмат, жами {{total}}"],
    ["shared Latin terms stay", "QR orqali to‘lov, PIN kod, SMS shablonlari", "QR орқали тўлов, PIN код, SMS шаблонлари"],
    ["quotation marks that are not inside a word stay", "'Yangi' tugmasi", "'Янги' тугмаси"],
    ["exceptions keep the borrowed word's Russian spelling", "Inkasatsiya'dan Kupura inkasatsiya", "Инкассациядан Купюра инкассация"],
    ["digits and signs pass through", "PIN kod (4-8 raqam) — №123", "PIN код (4-8 рақам) — №123"],
  ])("%s", (_name, latin, cyrillic) => {
    expect(uzbekToCyrillic(latin)).toBe(cyrillic);
  });

  it("takes its exceptions from the table given, matched whatever the case", () => {
    expect(uzbekToCyrillic("Sentabr sentabr", { sentabr: "сентябрь" })).toBe("Сентябрь сентябрь");
    expect(uzbekToCyrillic("Sentabr", {})).toBe("Сентабр");
  });

  it("converts a nested table and keeps its keys", () => {
    expect(uzbekTreeToCyrillic({ a: "Kassa", b: { c: "Smena ochiq" } })).toEqual({ a: "Касса", b: { c: "Смена очиқ" } });
  });
});
