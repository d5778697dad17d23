import { formatUzs } from "@tulpor/utils";

/** An amount as the desk shows it: whole so'm, negatives as 0, "uz-UZ" grouping, " so‘m". */
export function currency(amount: number): string {
  return `${formatUzs(Math.max(0, Math.round(amount)))} so‘m`;
}
