import { moneyText } from "@tulpor/i18n";
import { currentLanguage } from "../../lib/i18n";

/**
 * An amount as the desk shows it: whole so'm, negatives as 0, digits grouped and the unit written
 * as the page's language writes them ("604 000 so‘m", "604 000 сум", "604,000 so'm").
 */
export function currency(amount: number): string {
  return moneyText(Math.max(0, Math.round(amount)), currentLanguage());
}
