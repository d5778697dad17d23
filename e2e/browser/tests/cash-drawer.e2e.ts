import type { Locator } from "playwright-core";
import { describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { openPage } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { firstDemoOperator, NBSP, openDayShift, ownerOnDashboard, toastWith, useBrowser } from "../fixtures/desk-steps";
import { signInWithPassword } from "../fixtures/sign-in";

const browser = useBrowser();

describe("the safe", () => {
  it("an owner adds a manual deposit, sees it in the balance and removes it again", async () => {
    const { page, problems } = await ownerOnDashboard(browser());
    await page.goto("/cashier");
    await page.getByTestId("cashier-page").getByRole("button", { name: "Seyf", exact: true }).click();
    const safe = page.getByRole("dialog", { name: "Seyf" });
    await safe.getByRole("button", { name: "Pul qo'shish" }).click();

    const add = page.getByRole("dialog", { name: "Seyfga pul qo'shish" });
    await add.getByLabel("Summa (so'm)").fill("500000");
    await add.getByLabel("Sabab (majburiy, kamida 3 belgi)").fill("ab");
    const submit = add.getByRole("button", { name: "Qo'shish" });
    expect(await submit.isDisabled()).toBe(true);
    await add.getByLabel("Sabab (majburiy, kamida 3 belgi)").fill("Egasidan sinov puli");
    await submit.click();
    await toastWith(page, `500${NBSP}000 so'm seyfga qo'shildi`).waitFor();

    const row = safe.getByRole("row").filter({ hasText: "Egasidan sinov puli" });
    await row.waitFor();
    expect(await row.textContent()).toContain("Qo'lda qo'shildi");
    await safe.getByTestId("safe-balance").getByText(`Inkasatsiya 0 + qo'lda 500${NBSP}000`).waitFor();

    await row.getByRole("button", { name: "O'chirish" }).click();
    const confirm = page.getByRole("dialog", { name: "Yozuvni o'chirish?" });
    expect(await confirm.textContent()).toContain(`500${NBSP}000 so‘m — Egasidan sinov puli`);
    await confirm.getByRole("button", { name: "Ha, o'chirish" }).click();
    await toastWith(page, "Yozuv o'chirildi").waitFor();
    await row.waitFor({ state: "detached" });
    await safe.getByTestId("safe-balance").getByText(`Inkasatsiya 0 + qo'lda 0`).waitFor();
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});

describe("encashment", () => {
  it("is refused with a wrong PIN, passes with the operator's PIN and lowers the expected cash", async () => {
    const { page, problems } = await openPage(browser(), serverUrl());
    const cashier = accountOf(demoAccounts(), "cashier");
    const demo = firstDemoOperator();
    await signInWithPassword(page, cashier.email, cashier.password);
    await page.waitForURL((url) => url.pathname !== "/login");

    // A shift with 100 000 so'm of opening cash.
    await page.goto("/reception");
    const bar = page.getByTestId("shift-bar");
    await openDayShift(page, bar, demo, "100000");
    await bar.getByText(`(boshl.: 100${NBSP}000 so‘m)`).waitFor();

    // The expected cash before the encashment: the opening cash, the file's clinic has no earlier
    // shift that left cash in the drawer.
    await bar.getByRole("button", { name: "Smenani yopish" }).click();
    const before = page.getByRole("dialog", { name: "Smenani yopish" });
    const expectedBefore = await prefilledCount(before);
    expect(expectedBefore).toBe(100_000);
    await before.getByRole("button", { name: "Bekor qilish" }).click();
    await before.waitFor({ state: "detached" });

    await page.goto("/cashier");
    await page.getByTestId("cashier-page").getByRole("button", { name: "Pulni olish" }).click();
    const encash = page.getByRole("dialog", { name: "Inkasatsiya (pulni olib chiqish)" });
    await encash.getByLabel("Summa (so'm)").fill("50000");
    await encash.getByLabel("Qaerga").selectOption("Seyf");
    const wrongPin = demo.pin === "0000" ? "1111" : "0000";
    await encash.getByLabel("Navbatchi PIN *").fill(wrongPin);
    await encash.getByRole("button", { name: "O'tkazish" }).click();
    await page.locator('[data-sonner-toast][data-type="error"]').filter({ hasText: "PIN" }).waitFor();
    expect(await encash.isVisible()).toBe(true);

    await encash.getByLabel("Navbatchi PIN *").fill(demo.pin);
    await encash.getByRole("button", { name: "O'tkazish" }).click();
    await toastWith(page, `50${NBSP}000 so'm Seyf'ga o'tkazildi`).waitFor();
    await encash.waitFor({ state: "detached" });

    // Expected cash at closing is 50 000 lower; the counted field is prefilled with it.
    await page.goto("/reception");
    await bar.getByRole("button", { name: "Smenani yopish" }).click();
    const close = page.getByRole("dialog", { name: "Smenani yopish" });
    expect(await prefilledCount(close)).toBe(expectedBefore - 50_000);
    expect(await close.getByTestId("cash-difference").textContent()).toContain("mos");
    await close.getByRole("button", { name: "Yopish", exact: true }).click();
    await toastWith(page, "Smena yopildi").waitFor();
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});

describe("the inpatient register at the cashier page", () => {
  it("opens a shift (a typed word is refused as opening cash), encashes with the operator's PIN and closes", async () => {
    const { page, problems } = await openPage(browser(), serverUrl());
    const cashier = accountOf(demoAccounts(), "cashier");
    const demo = firstDemoOperator();
    await signInWithPassword(page, cashier.email, cashier.password);
    await page.waitForURL((url) => url.pathname !== "/login");
    await page.goto("/cashier");
    const desk = page.getByTestId("cashier-page");
    await desk.getByRole("button", { name: "Statsionar", exact: true }).click();
    const bar = page.locator('[data-testid="shift-bar"][data-register="inpatient"]');
    await bar.getByText("Smena yopiq").waitFor();

    await bar.getByRole("button", { name: "Smenani ochish" }).click();
    const open = page.getByRole("dialog", { name: "Smenani ochish" });
    await open.getByRole("radio", { name: /Kunduzgi smena/ }).click();
    await open.getByRole("radio", { name: demo.operator }).click();
    await open.getByLabel("PIN kod").fill(demo.pin);
    await open.getByLabel("Ochilish kassasi (so‘m)").fill("abc");
    await open.getByText("Summani raqamlarda kiriting, masalan 20 000").waitFor();
    expect(await open.getByRole("button", { name: "Smenani ochish" }).isDisabled()).toBe(true);
    await open.getByLabel("Ochilish kassasi (so‘m)").fill("200 000");
    await open.getByRole("button", { name: "Smenani ochish" }).click();
    await toastWith(page, "Smena ochildi").waitFor();
    await bar.getByText(`(boshl.: 200${NBSP}000 so‘m)`).waitFor();

    await desk.getByRole("button", { name: "Pulni olish" }).click();
    const encash = page.getByRole("dialog", { name: "Inkasatsiya (pulni olib chiqish)" });
    await encash.getByLabel("Summa (so'm)").fill("50 000");
    await encash.getByLabel("Navbatchi PIN *").fill(demo.pin);
    await encash.getByRole("button", { name: "O'tkazish" }).click();
    await toastWith(page, `50${NBSP}000 so'm Bank'ga o'tkazildi`).waitFor();
    await encash.waitFor({ state: "detached" });

    await bar.getByRole("button", { name: "Smenani yopish" }).click();
    const close = page.getByRole("dialog", { name: "Smenani yopish" });
    const expected = await prefilledCount(close);
    // The parts under the expected cash add up to it, the encashment included.
    const parts = (await close.getByTestId("expected-cash-parts").textContent()) ?? "";
    expect(sumOfParts(parts)).toBe(expected);
    expect(parts).toContain("Boshlang'ich 200");
    await close.getByRole("button", { name: "Yopish", exact: true }).click();
    await toastWith(page, "Smena yopildi").waitFor();
    await bar.getByText("Smena yopiq").waitFor();
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});

/** "Boshlang'ich 200 000 + Naqd kirim 0 − Inkasatsiya 50 000" read back as one sum. */
function sumOfParts(text: string): number {
  const amountOf = (chunk: string | undefined) => Number((/-?[\d\u00a0]+$/.exec(chunk ?? "")?.[0] ?? "NaN").replace(/\u00a0/g, ""));
  const pieces = text.split(/ ([+−]) /);
  let sum = amountOf(pieces[0]);
  for (let i = 1; i < pieces.length; i += 2) sum += (pieces[i] === "−" ? -1 : 1) * amountOf(pieces[i + 1]);
  return sum;
}

/** The counted-cash field of the close dialog once the expected cash has filled it in. */
async function prefilledCount(dialog: Locator): Promise<number> {
  const field = dialog.getByLabel("Sizdagi naqd pul (so'm)");
  await expect
    .poll(() => field.inputValue(), { timeout: 60_000, message: "the close dialog never filled in the expected cash" })
    .not.toBe("");
  return Number(await field.inputValue());
}
