import type { ExpectedCash } from "@tulpor/api-client";
import { formatUzs } from "@tulpor/utils";

/** The parts of a shift's expected cash, in the order the closing dialog names them. */
export type ExpectedCashPart = "opening" | "carried" | "cashIn" | "cashOut" | "encashed" | "adjustments" | "other";

export interface BreakdownTerm {
  part: ExpectedCashPart;
  /** What the part adds to the expected cash (negative: it lowers it). */
  amount: number;
}

export interface ExpectedCashBreakdown {
  terms: BreakdownTerm[];
  expected: number;
  /** Stated opening cash − the drawer's book balance at opening; 0 when none or unknown. */
  openingDiff: number;
}

const whole = (value: number | null | undefined): number =>
  typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : 0;

/**
 * The terms that make up the expected cash, from the parts the server's record gives: opening cash
 * and cash taken in always, money paid out, encashments and adjustments when not 0, and the cash
 * carried from earlier shifts for a shift opened before the opening difference was kept (there the
 * server adds it on top of the opening cash). Whatever the named parts leave unexplained — an older
 * server that sends fewer parts — is one more term, "other", so the terms always add up to the
 * expected cash shown.
 */
export function expectedCashBreakdown(record: ExpectedCash): ExpectedCashBreakdown {
  const expected = whole(record.expected_cash_uzs);
  const oldRule = record.opening_diff_uzs === null || record.opening_diff_uzs === undefined;
  const named: BreakdownTerm[] = [
    { part: "opening", amount: whole(record.opening_cash_uzs) },
    { part: "carried", amount: oldRule ? whole(record.carried_cash_uzs) : 0 },
    { part: "cashIn", amount: whole(record.cash_in_uzs) },
    { part: "cashOut", amount: -whole(record.cash_out_uzs) },
    { part: "encashed", amount: -whole(record.encashed_uzs) },
    { part: "adjustments", amount: whole(record.adjustments_uzs) },
  ];
  const terms = named.filter((term) => term.part === "opening" || term.part === "cashIn" || term.amount !== 0);
  const rest = expected - terms.reduce((sum, term) => sum + term.amount, 0);
  if (rest !== 0) terms.push({ part: "other", amount: rest });
  return { terms, expected, openingDiff: oldRule ? 0 : whole(record.opening_diff_uzs) };
}

/**
 * The breakdown as one line: "Boshlang'ich 100 000 + Naqd kirim 50 000 − Inkasatsiya 20 000".
 * The first term keeps its own sign; each later one is joined by "+" or "−" and shown without it.
 */
export function breakdownText(terms: readonly BreakdownTerm[], labels: Readonly<Record<ExpectedCashPart, string>>): string {
  return terms
    .map((term, index) => {
      const text = `${labels[term.part]} ${formatUzs(index === 0 ? term.amount : Math.abs(term.amount))}`;
      if (index === 0) return text;
      return `${term.amount < 0 ? "−" : "+"} ${text}`;
    })
    .join(" ");
}
