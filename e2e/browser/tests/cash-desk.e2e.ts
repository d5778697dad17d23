import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import type { Locator, Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { openPage } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { firstDemoOperator, NBSP, onPath, openDayShift, toastWith, useBrowser } from "../fixtures/desk-steps";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

const browser = useBrowser();

const THERAPIST = "Terapevt konsultatsiyasi"; // 120 000 so'm in the demo catalogue

/** The whole so'm of a figure as the page shows it ("1 234 UZS", "… so‘m"). */
async function amountOf(figure: Locator): Promise<number> {
  const text = (await figure.textContent()) ?? "";
  const digits = text.replace(/[^\d-]/g, "");
  if (digits === "" || digits === "-") throw new Error(`no amount in "${text}"`);
  return Number(digits);
}

/** Waits until a figure has left its "…" state and answers it. */
async function settledAmount(figure: Locator): Promise<number> {
  await expect.poll(async () => /\d/.test((await figure.textContent()) ?? ""), { timeout: 60_000 }).toBe(true);
  return amountOf(figure);
}

/** A receptionist in a separate session takes one visit of `service` in cash for a new patient. */
async function receptionCheckout(lastName: string): Promise<void> {
  const { page } = await openPage(browser(), serverUrl());
  const receptionist = accountOf(demoAccounts(), "receptionist");
  await signInWithPassword(page, receptionist.email, receptionist.password);
  await page.waitForURL(onPath("/reception"));
  await page.getByTestId("shift-bar").getByText("Smena ochiq").waitFor();
  await page.getByTestId("reception-page").getByRole("button", { name: "Yangi bemor", exact: true }).click();
  const form = page.getByRole("dialog", { name: "Yangi bemor" });
  await form.getByLabel("Familiya *").fill(lastName);
  await form.getByLabel("Ism *").fill("Kassa");
  await form.getByRole("button", { name: "Saqlash" }).click();
  await form.waitFor({ state: "detached" });
  await page.getByTestId("selected-patient").getByText(lastName).waitFor();
  await page.getByTestId("service-tiles").getByRole("button", { name: new RegExp(`^${THERAPIST}`) }).click();
  // The change to hand back when the patient gives more cash than is due.
  await page.getByTestId("cash-change").getByLabel("Mijoz bergan naqd").fill("150000");
  await page.getByTestId("cash-change").getByText(`Qaytim: 30${NBSP}000 so'm`).waitFor();
  await page.getByTestId("payment-panel").getByRole("button", { name: "Qabulni yakunlash" }).click();
  await page.getByRole("dialog", { name: "Qabulni yakunlash" }).getByRole("button", { name: "Cheksiz yakunlash" }).click();
  await toastWith(page, "Qabul yakunlandi").waitFor();
  await page.context().close();
}

async function download(page: Page, start: () => Promise<void>): Promise<{ name: string; path: string }> {
  const waiting = page.waitForEvent("download");
  await start();
  const file = await waiting;
  const path = artifactPath(file.suggestedFilename());
  await file.saveAs(path);
  return { name: file.suggestedFilename(), path };
}

describe("the cash desk", () => {
  it("follows a checkout, refunds and books an expense behind the PIN, exports the payments and the X report", async () => {
    const { page, problems } = await openPage(browser(), serverUrl());
    const cashier = accountOf(demoAccounts(), "cashier");
    const demo = firstDemoOperator();
    await signInWithPassword(page, cashier.email, cashier.password);
    await page.waitForURL((url) => url.pathname !== "/login");
    await page.goto("/cashier");
    const desk = page.getByTestId("cashier-page");
    const bar = page.locator('[data-testid="shift-bar"][data-register="reception"]');
    await bar.getByText("Smena yopiq").or(bar.getByText("Smena ochiq")).waitFor();
    if (await bar.getByText("Smena yopiq").isVisible()) {
      await openDayShift(page, bar, demo);
      await toastWith(page, "Smena ochildi").waitFor();
    }

    const today = page.getByTestId("kpi-today");
    const onHand = page.getByTestId("kpi-cash-on-hand");
    const todayBefore = await settledAmount(today);
    const onHandBefore = await settledAmount(onHand);

    // A checkout at the reception desk moves the cashier's figures by its amount.
    const lastName = `Kassov${Date.now().toString(36)}`;
    await receptionCheckout(lastName);
    await page.reload();
    await expect.poll(() => settledAmount(today), { timeout: 60_000 }).toBe(todayBefore + 120_000);
    await expect.poll(() => settledAmount(onHand)).toBe(onHandBefore + 120_000);
    await desk.getByTestId("payment-row").filter({ hasText: lastName }).waitFor();

    // Refund 20 000 from the drawer: a wrong PIN sends nothing, the operator's PIN lets it through.
    await desk.getByRole("button", { name: "Vozvrat", exact: true }).click();
    const refund = page.getByRole("dialog", { name: "Vozvrat — pul qaytarish" });
    await refund.getByPlaceholder("Bemor F.I.O. yoki telefon...").fill(lastName);
    await refund.getByText(new RegExp(lastName)).first().click();
    await refund.getByLabel("Summa (so'm) *").fill("20000");
    await refund.getByLabel("Sabab *").fill("Xizmat ko'rsatilmadi");
    await refund.getByLabel("Navbatchi PIN *").fill(demo.pin === "0000" ? "1111" : "0000");
    await refund.getByRole("button", { name: "Qaytarish" }).click();
    await page.locator('[data-sonner-toast][data-type="error"]').filter({ hasText: "PIN" }).waitFor();
    await refund.getByLabel("Navbatchi PIN *").fill(demo.pin);
    await refund.getByRole("button", { name: "Qaytarish" }).click();
    await toastWith(page, "Vozvrat amalga oshirildi").waitFor();
    await refund.waitFor({ state: "detached" });
    await expect.poll(() => settledAmount(onHand)).toBe(onHandBefore + 100_000);
    await desk.getByTestId("payment-row").filter({ hasText: `−20${NBSP}000 UZS` }).first().waitFor();

    // An expense of 15 000 from the drawer.
    await desk.getByRole("button", { name: "Rasxot qo‘shish" }).click();
    const expense = page.getByRole("dialog", { name: "Yangi rasxot" });
    await expense.getByLabel("Summa (UZS)").fill("15000");
    await expense.getByLabel("Izoh").fill("Qog'oz va siyoh");
    await expense.getByLabel("Navbatchi PIN *").fill(demo.pin);
    await expense.getByRole("button", { name: "Saqlash" }).click();
    await expense.waitFor({ state: "detached" });
    await expect.poll(() => settledAmount(onHand)).toBe(onHandBefore + 85_000);
    await desk.getByRole("tab", { name: "Rasxotlar" }).click();
    await desk.getByTestId("expense-row").filter({ hasText: "Qog'oz va siyoh" }).getByText(`-15${NBSP}000 UZS`).waitFor();
    await desk.getByRole("tab", { name: "To‘lovlar" }).click();

    // The day's payments as a CSV file.
    const csv = await download(page, () => desk.getByRole("button", { name: "Export" }).click());
    // "Bugun": one Tashkent day, the same on both sides of the name.
    expect(csv.name).toMatch(/^kassa-(\d{4}-\d\d-\d\d)_\1\.csv$/);
    const bytes = readFileSync(csv.path);
    expect([...bytes.subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
    const lines = bytes.toString("utf8").slice(1).split("\n");
    expect(lines[0]).toBe('"Sana/Vaqt","Bemor","Telefon","Xizmatlar","To\'lov usuli","Tur","Summa","Holat"');
    const ours = lines.filter((line) => line.includes(lastName));
    expect(ours.some((line) => line.endsWith(`"${THERAPIST} ×1","cash","payment","120000",""`))).toBe(true);
    expect(ours.some((line) => line.includes('"refund","-20000"'))).toBe(true);

    // The X report of the open shift, on screen and as an A4 PDF whose text carries the same totals.
    await bar.getByRole("button", { name: /X-hisobot/ }).click();
    const report = page.getByRole("dialog", { name: "X-hisobot (oraliq — smena ochiq)" });
    const revenue = await settledAmount(report.getByTestId("report-revenue"));
    const expenses = await settledAmount(report.getByTestId("report-expense"));
    const profit = await settledAmount(report.getByTestId("report-profit"));
    expect(revenue).toBeGreaterThanOrEqual(120_000);
    const pdf = await download(page, () => report.getByRole("button", { name: /A4 PDF/ }).click());
    expect(pdf.name).toMatch(/^smena-hisoboti-\d{4}-\d\d-\d\d\.pdf$/);
    const text = execFileSync("pdftotext", ["-layout", pdf.path, "-"], { encoding: "utf8" }).replaceAll(NBSP, " ");
    const som = (amount: number) => `${amount.toLocaleString("en-US").replaceAll(",", " ").replace("-", "−")} so'm`;
    expect(text).toMatch(/Umumiy tushum\s+Umumiy rasxot\s+Sof foyda/);
    expect(text).toContain(som(revenue));
    expect(text).toContain(som(expenses));
    expect(text).toContain(som(profit));
    expect(text).toContain(lastName);
    expect(text).toContain("Rasxotlar (1)");
    execFileSync("pdftoppm", ["-png", "-r", "70", "-f", "1", "-l", "1", pdf.path, artifactPath("x-report-page")]);
    await page.screenshot({ path: artifactPath("cash-desk.png"), fullPage: true });

    expect(problems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
    await page.context().close();
  });
});
