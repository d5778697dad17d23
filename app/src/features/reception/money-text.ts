import { moneyUnit } from "@tulpor/i18n";
import { formatUzs } from "@tulpor/utils";
import { currentLanguage } from "../../lib/i18n";

/**
 * An amount as the desk shows it: whole so'm, negatives as 0, "uz-UZ" grouping, then the unit in
 * the page's language (" so‘m" in Uzbek, " сум" in Russian…).
 */
export function currency(amount: number): string {
  return `${formatUzs(Math.max(0, Math.round(amount)))} ${moneyUnit(currentLanguage())}`;
}
