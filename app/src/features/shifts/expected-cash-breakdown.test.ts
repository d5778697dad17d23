import type { ExpectedCash } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { breakdownText, expectedCashBreakdown, type ExpectedCashPart } from "./expected-cash-breakdown";

const LABELS: Record<ExpectedCashPart, string> = {
  opening: "Boshlang'ich",
  carried: "Oldingi smenalardan",
  cashIn: "Naqd kirim",
  cashOut: "Naqd chiqim",
  encashed: "Inkasatsiya",
  adjustments: "Tuzatish",
  other: "Boshqa",
};

function record(parts: Partial<ExpectedCash>): ExpectedCash {
  return {
    shift_id: "s1",
    opening_cash_uzs: 0,
    cash_in_uzs: 0,
    card_in_uzs: 0,
    electronic_in_uzs: 0,
    expected_cash_uzs: 0,
    opened_at: "2026-12-16T03:00:00.000Z",
    closed_at: null,
    ...parts,
  };
}

/** Reads the shown line back into numbers: the first term's amount, then ± each later one. */
function sumOfShown(text: string): number {
  const amountOf = (chunk: string | undefined) => Number((/-?[\d\u00a0]+$/.exec(chunk ?? "")?.[0] ?? "NaN").replace(/\u00a0/g, ""));
  const pieces = text.split(/ ([+−]) /);
  let sum = amountOf(pieces[0]);
  for (let i = 1; i < pieces.length; i += 2) sum += (pieces[i] === "−" ? -1 : 1) * amountOf(pieces[i + 1]);
  return sum;
}

/** The grouping space of formatUzs is a no-break space. */
const nb = (text: string) => text.replace(/(\d) (?=\d{3}\b)/g, "$1\u00a0");

describe("expected cash breakdown", () => {
  it.each<[string, Partial<ExpectedCash>, string, number]>([
    [
      "opening and cash taken in only",
      { opening_cash_uzs: 100_000, opening_diff_uzs: 0, cash_in_uzs: 250_000, expected_cash_uzs: 350_000 },
      "Boshlang'ich 100 000 + Naqd kirim 250 000",
      0,
    ],
    [
      "an encashment lowers the expected cash and is shown",
      {
        opening_cash_uzs: 100_000,
        opening_diff_uzs: 0,
        cash_in_uzs: 500_000,
        encashed_uzs: 300_000,
        cash_out_uzs: 0,
        adjustments_uzs: 0,
        expected_cash_uzs: 300_000,
      },
      "Boshlang'ich 100 000 + Naqd kirim 500 000 − Inkasatsiya 300 000",
      0,
    ],
    [
      "every part, a negative adjustment and an opening difference",
      {
        opening_cash_uzs: 50_000,
        opening_diff_uzs: -20_000,
        cash_in_uzs: 1_200_000,
        cash_out_uzs: 70_000,
        encashed_uzs: 1_000_000,
        adjustments_uzs: -5_000,
        expected_cash_uzs: 175_000,
      },
      "Boshlang'ich 50 000 + Naqd kirim 1 200 000 − Naqd chiqim 70 000 − Inkasatsiya 1 000 000 − Tuzatish 5 000",
      -20_000,
    ],
    [
      "a shift opened before the opening difference was kept adds the carried cash",
      {
        opening_cash_uzs: 10_000,
        opening_diff_uzs: null,
        carried_cash_uzs: 40_000,
        cash_in_uzs: 60_000,
        encashed_uzs: 30_000,
        expected_cash_uzs: 80_000,
      },
      "Boshlang'ich 10 000 + Oldingi smenalardan 40 000 + Naqd kirim 60 000 − Inkasatsiya 30 000",
      0,
    ],
    [
      "a record without the newer parts: the unexplained rest is its own term",
      { opening_cash_uzs: 100_000, cash_in_uzs: 400_000, expected_cash_uzs: 200_000 },
      "Boshlang'ich 100 000 + Naqd kirim 400 000 − Boshqa 300 000",
      0,
    ],
    [
      "nothing at all",
      { opening_diff_uzs: 0 },
      "Boshlang'ich 0 + Naqd kirim 0",
      0,
    ],
  ])("%s", (_name, parts, shown, openingDiff) => {
    const breakdown = expectedCashBreakdown(record(parts));
    const text = breakdownText(breakdown.terms, LABELS);
    expect(text).toBe(nb(shown));
    expect(breakdown.expected).toBe(parts.expected_cash_uzs ?? 0);
    // The shown parts add up to the expected cash shown.
    expect(breakdown.terms.reduce((sum, term) => sum + term.amount, 0)).toBe(breakdown.expected);
    expect(sumOfShown(text)).toBe(breakdown.expected);
    expect(breakdown.openingDiff).toBe(openingDiff);
  });
});
