import { describe, expect, it } from "vitest";
import { CSV_BOM, csvCell, csvText, neutralisedCsvText } from "./csv";

describe("CSV cells", () => {
  it.each([
    ["=SUM(A1:A9)", "'=SUM(A1:A9)"],
    ["+998901234567", "'+998901234567"],
    ["-2+3", "'-2+3"],
    ["@cmd", "'@cmd"],
    ["\t=1", "'\t=1"],
    ["\r=1", "'\r=1"],
    ["-50000", "-50000"],
    ["150000", "150000"],
    ["Aliyev Vali", "Aliyev Vali"],
    ["a=b", "a=b"],
  ])("%j is written as %j", (value, written) => {
    expect(neutralisedCsvText(value)).toBe(written);
  });

  it("writes numbers as they are, a negative one unchanged, and absent values empty", () => {
    expect([csvCell(-50_000), csvCell(0), csvCell(null), csvCell(undefined)]).toEqual(['"-50000"', '"0"', '""', '""']);
  });

  it("quotes every cell and doubles inner quotes", () => {
    expect(csvCell('Karimov "Aka" Ali')).toBe('"Karimov ""Aka"" Ali"');
  });

  it("starts with the byte-order mark, joins cells by commas and rows by line feeds", () => {
    expect(csvText([["a", 1], ["b,c", "=x"]])).toBe(`${CSV_BOM}"a","1"\n"b,c","'=x"`);
  });
});
