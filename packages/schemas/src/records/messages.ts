// The texts of a failed rule, by kind. The server reads the same table (exported beside the
// JSON Schema), so both sides say the same thing about the same fault.
export const RULE_MESSAGES = {
  required: "Majburiy maydon",
  string: "Matn bo'lishi kerak",
  integer: "Butun son bo'lishi kerak",
  number: "Son bo'lishi kerak",
  boolean: "Ha yoki yo'q bo'lishi kerak",
  array: "Ro'yxat bo'lishi kerak",
  object: "Obyekt bo'lishi kerak",
  null: "Bo'sh bo'lishi kerak",
  enum: "Ruxsat etilmagan qiymat",
  key: "Ruxsat etilmagan kalit",
  min_length: "Kamida {n} ta belgi bo'lishi kerak",
  max_length: "Ko'pi bilan {n} ta belgi bo'lishi mumkin",
  maximum: "{n} yoki undan kichik bo'lishi kerak",
  min_items: "Kamida {n} ta element bo'lishi kerak",
  max_items: "Ko'pi bilan {n} ta element bo'lishi mumkin",
  minimum: "{n} yoki undan katta bo'lishi kerak",
  exclusive_minimum: "{n} dan katta bo'lishi kerak",
  pattern: "Noto'g'ri ko'rinish",
  control_character: "Matnda ruxsat etilmagan boshqaruv belgisi bor",
  calendar_day: "Sana YYYY-MM-DD ko‘rinishidagi haqiqiy kun bo‘lishi kerak",
  day_range: "Sana {from} dan {to} gacha bo‘lishi kerak",
} as const;

export type RuleKind = keyof typeof RULE_MESSAGES;

export function ruleMessage(kind: RuleKind, n?: number | bigint): string {
  const text: string = RULE_MESSAGES[kind];
  return n === undefined ? text : text.replace("{n}", String(n));
}
