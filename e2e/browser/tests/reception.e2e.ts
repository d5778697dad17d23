import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { openPage, type PageProblems } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { firstDemoOperator, NBSP, onPath, openDayShift, toastWith, useBrowser } from "../fixtures/desk-steps";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

const browser = useBrowser();

/** Services and doctors of the demo catalogue. */
const THERAPIST = "Terapevt konsultatsiyasi"; // 120 000 so'm
const ULTRASOUND = "UZI qorin"; // 150 000 so'm
const DOCTOR = "Karimov Dilshod Rustamovich";

const sum = (amount: string) => `${amount.replace(/ /g, NBSP)} so‘m`;

/** The demo receptionist at the desk with a cash shift open (an earlier test of this file may have opened it). */
async function receptionistAtDesk(): Promise<{ page: Page; problems: PageProblems }> {
  const { page, problems } = await openPage(browser(), serverUrl());
  const receptionist = accountOf(demoAccounts(), "receptionist");
  await signInWithPassword(page, receptionist.email, receptionist.password);
  await page.waitForURL(onPath("/reception"));
  const bar = page.getByTestId("shift-bar");
  const open = bar.getByText("Smena ochiq");
  await open.or(bar.getByText("Smena yopiq")).waitFor();
  if (!(await open.isVisible())) {
    await openDayShift(page, bar, firstDemoOperator());
    await open.waitFor();
  }
  return { page, problems };
}

/** A name no other test of this file has used. */
function uniqueName(prefix: string): string {
  return `${prefix}${Date.now().toString(36)}${Math.floor(Math.random() * 1e4).toString(36)}`;
}

/** Registers a patient through "Yangi bemor"; the desk selects the new patient. Returns the last name. */
async function registerPatient(page: Page): Promise<string> {
  const lastName = uniqueName("Qabulov");
  await page.getByTestId("reception-page").getByRole("button", { name: "Yangi bemor", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Yangi bemor" });
  await dialog.getByLabel("Familiya *").fill(lastName);
  await dialog.getByLabel("Ism *").fill("Aziz");
  await dialog.getByRole("button", { name: "Saqlash" }).click();
  await toastWith(page, "Bemor qo‘shildi").waitFor();
  await dialog.waitFor({ state: "detached" });
  await page.getByTestId("selected-patient").getByText(lastName).waitFor();
  return lastName;
}

const serviceTile = (page: Page, name: string) => page.getByTestId("service-tiles").getByRole("button", { name: new RegExp(`^${name}`) });
const cartTotal = (page: Page) => page.getByTestId("cart-total");

async function quantities(page: Page): Promise<string[]> {
  return page.getByTestId("cart-quantity").allTextContents();
}

/** Opens the confirmation, completes in the chosen way and returns the checkout request's body. */
async function complete(page: Page, how: "Chek bilan yakunlash" | "Cheksiz yakunlash"): Promise<Record<string, unknown>> {
  const confirm = page.getByRole("dialog", { name: "Qabulni yakunlash" });
  if (!(await confirm.isVisible())) await page.getByTestId("payment-panel").getByRole("button", { name: "Qabulni yakunlash" }).click();
  const request = page.waitForRequest((r) => r.method() === "POST" && new URL(r.url()).pathname === "/api/v1/reception/checkout");
  await confirm.getByRole("button", { name: how }).click();
  const body = (await request).postDataJSON() as unknown as Record<string, unknown>;
  await toastWith(page, "Qabul yakunlandi").waitFor();
  return body;
}

function expectNoProblems(problems: PageProblems): void {
  expect(problems.pageErrors).toEqual([]);
}

describe("the reception desk", () => {
  it("registers a patient, fills the cart with the mouse and the keys, completes in cash and shows the ticket", async () => {
    const { page, problems } = await receptionistAtDesk();
    const lastName = await registerPatient(page);

    await page.getByRole("button", { name: new RegExp(`^${DOCTOR}`) }).click();
    await page.getByTestId("cart-doctor").getByText(DOCTOR).waitFor();

    await serviceTile(page, THERAPIST).click();
    await serviceTile(page, ULTRASOUND).click();
    await serviceTile(page, ULTRASOUND).click();
    await expect.poll(() => quantities(page)).toEqual(["1", "2"]);
    await page.keyboard.type("+");
    await expect.poll(() => quantities(page)).toEqual(["1", "3"]);
    await cartTotal(page).getByText(sum("570 000")).waitFor();
    await page.keyboard.type("-");
    await page.keyboard.type("-");
    await page.keyboard.type("-");
    await expect.poll(() => quantities(page)).toEqual(["1"]);
    await serviceTile(page, ULTRASOUND).click();
    await page.keyboard.type("=");
    await cartTotal(page).getByText(sum("420 000")).waitFor();
    expect(await page.getByLabel("To‘langan").inputValue()).toBe("420000");

    const body = await complete(page, "Chek bilan yakunlash");
    expect(body).toMatchObject({ payment_method: "cash", paid_amount_uzs: 420_000, debt_uzs: 0, add_to_queue: true });
    expect(body).not.toHaveProperty("payments");

    const receipt = page.getByRole("dialog", { name: "Chek tayyor" });
    await receipt.waitFor();
    expect(await receipt.textContent()).toContain(lastName);
    expect(await receipt.textContent()).toContain(sum("420 000"));
    const ticket = (await receipt.getByTestId("ticket").textContent()) ?? "";
    expect(ticket).toMatch(/^Navbat raqami\S+/);
    await page.screenshot({ path: artifactPath("reception-receipt.png") });

    await receipt.getByRole("button", { name: "Yangi qabul" }).click();
    await receipt.waitFor({ state: "detached" });
    await page.getByText("Xizmatlarni tanlang").waitFor();
    expect(await page.getByTestId("selected-patient").count()).toBe(0);
    expectNoProblems(problems);
    await page.context().close();
  });

  it("prints the receipt through the browser's hidden print frame", async () => {
    const { page, problems } = await receptionistAtDesk();
    // No print dialog in a test: print() in any frame of the page only counts the calls.
    await page.addInitScript(() => {
      window.print = () => {
        const top: (Window & { __printCalls?: number }) | null = window.top;
        if (top) top.__printCalls = (top.__printCalls ?? 0) + 1;
      };
    });
    await page.reload();
    await registerPatient(page);
    await serviceTile(page, THERAPIST).click();
    await complete(page, "Chek bilan yakunlash");
    const receipt = page.getByRole("dialog", { name: "Chek tayyor" });
    expect(await receipt.getByTestId("ticket").count()).toBe(0);

    await receipt.getByRole("button", { name: "Chop etish" }).click();
    await expect.poll(() => page.evaluate(() => (window as Window & { __printCalls?: number }).__printCalls ?? 0)).toBeGreaterThan(0);
    expect(await page.locator("iframe").count()).toBeGreaterThan(0);
    expectNoProblems(problems);
    await page.context().close();
  });

  it("completes a payment split over cash and card", async () => {
    const { page, problems } = await receptionistAtDesk();
    await registerPatient(page);
    await serviceTile(page, THERAPIST).click();
    await serviceTile(page, ULTRASOUND).click();
    await cartTotal(page).getByText(sum("270 000")).waitFor();

    const panel = page.getByTestId("payment-panel");
    await panel.getByLabel("Aralash to‘lov").check();
    // One leg of the whole total in cash; make it 200 000 and put the rest on a card.
    expect(await panel.getByLabel("Summa 1").inputValue()).toBe("270000");
    expect(await panel.getByLabel("To'lov turi 1").inputValue()).toBe("cash");
    await panel.getByLabel("Summa 1").fill("200000");
    await panel.getByRole("button", { name: "To'lov turi qo'shish" }).click();
    expect(await panel.getByLabel("Summa 2").inputValue()).toBe("70000");
    expect(await panel.getByLabel("To'lov turi 2").inputValue()).toBe("card");
    expect(await panel.getByLabel("To‘langan").inputValue()).toBe("270000");
    expect(await panel.getByLabel("Qarz").inputValue()).toBe("0");

    const body = await complete(page, "Cheksiz yakunlash");
    expect(body).toMatchObject({
      payment_method: "cash",
      paid_amount_uzs: 270_000,
      debt_uzs: 0,
      add_to_queue: false,
      payments: [
        { method: "cash", amount_uzs: 200_000 },
        { method: "card", amount_uzs: 70_000 },
      ],
    });
    await page.getByText("Xizmatlarni tanlang").waitFor();
    expect(await page.getByRole("dialog", { name: "Chek tayyor" }).count()).toBe(0);
    expectNoProblems(problems);
    await page.context().close();
  });

  it("keeps a visit in progress across a reload", async () => {
    const { page, problems } = await receptionistAtDesk();
    const lastName = await registerPatient(page);
    await page.getByRole("button", { name: new RegExp(`^${DOCTOR}`) }).click();
    await serviceTile(page, THERAPIST).click();
    await serviceTile(page, ULTRASOUND).click();
    await page.keyboard.type("+");
    await page.getByRole("button", { name: "Plastik", exact: true }).click();
    await page.getByLabel("To‘langan").fill("300000");
    await page.getByLabel("Izoh").fill("ertaga natija uchun keladi");
    expect(await page.getByLabel("Qarz").inputValue()).toBe("120000");

    await page.reload();
    await page.getByTestId("selected-patient").getByText(lastName).waitFor();
    await page.getByTestId("cart-doctor").getByText(DOCTOR).waitFor();
    await cartTotal(page).getByText(sum("420 000")).waitFor();
    await expect.poll(() => quantities(page)).toEqual(["1", "2"]);
    expect(await page.getByRole("button", { name: "Plastik", exact: true }).getAttribute("aria-pressed")).toBe("true");
    expect(await page.getByLabel("To‘langan").inputValue()).toBe("300000");
    expect(await page.getByLabel("Qarz").inputValue()).toBe("120000");
    expect(await page.getByLabel("Izoh").inputValue()).toBe("ertaga natija uchun keladi");

    const body = await complete(page, "Cheksiz yakunlash");
    expect(body).toMatchObject({ payment_method: "card", paid_amount_uzs: 300_000, debt_uzs: 120_000, notes: "ertaga natija uchun keladi", add_to_queue: true });
    expectNoProblems(problems);
    await page.context().close();
  });

  it("reads a grouped amount as typed, refuses text at the field, and a reload after the checkout brings no draft back", async () => {
    const { page, problems } = await receptionistAtDesk();
    const lastName = await registerPatient(page);
    await page.getByRole("button", { name: new RegExp(`^${DOCTOR}`) }).click();
    await serviceTile(page, THERAPIST).click();
    await cartTotal(page).getByText(sum("120 000")).waitFor();
    const panel = page.getByTestId("payment-panel");
    const finish = panel.getByRole("button", { name: "Qabulni yakunlash" });

    await panel.getByLabel("To‘langan").fill("abc");
    await panel.getByRole("alert").getByText("Summani raqamlarda kiriting, masalan 20 000").waitFor();
    expect(await finish.isDisabled()).toBe(true);

    await panel.getByLabel("To‘langan").fill("20.000");
    await expect.poll(() => panel.getByLabel("Qarz").inputValue()).toBe("100000");
    expect(await panel.getByRole("alert").count()).toBe(0);
    const body = await complete(page, "Chek bilan yakunlash");
    expect(body).toMatchObject({ paid_amount_uzs: 20_000, debt_uzs: 100_000 });

    const receipt = page.getByRole("dialog", { name: "Chek tayyor" });
    await receipt.waitFor();
    expect(await receipt.getByTestId("ticket").textContent()).toMatch(/^Navbat raqami\S+-\d{3}$/);
    await page.reload();
    await page.getByText("Xizmatlarni tanlang").waitFor();
    expect(await page.getByTestId("selected-patient").count()).toBe(0);
    // The desk's own journal below lists the checkout just made; the desk itself holds no draft.
    const deskText = page.getByTestId("reception-page").getByText(lastName);
    const journalText = page.getByTestId("reception-journal").getByText(lastName);
    expect((await deskText.count()) - (await journalText.count())).toBe(0);
    expectNoProblems(problems);
    await page.context().close();
  });

  it("takes a Click QR payment that the patient pays on the sandbox page", async () => {
    const { page, problems } = await receptionistAtDesk();
    await registerPatient(page);
    await serviceTile(page, THERAPIST).click();
    const panel = page.getByTestId("payment-panel");
    await panel.getByRole("button", { name: "Click QR", exact: true }).click();
    await panel.getByRole("button", { name: "QR orqali to‘lov" }).click();

    const qr = page.getByRole("dialog", { name: /Click orqali to‘lov/ });
    await qr.getByText(`Jami: ${"120 000".replace(/ /g, NBSP)} so‘m`).waitFor();
    const created = page.waitForResponse((r) => r.request().method() === "POST" && new URL(r.url()).pathname === "/api/v1/payment-qr");
    const polled = page.waitForResponse((r) => /^\/api\/v1\/payment-qr\/[^/]+\/status$/.test(new URL(r.url()).pathname) && r.ok());
    await qr.getByRole("button", { name: "To‘lovni yaratish" }).click();
    const invoice = (await (await created).json()) as { id: string };
    await qr.getByText("Sinov to‘lovi — haqiqiy pul o‘tkazilmaydi").waitFor();
    // The code the patient scans is the address of the payment page; the status answer carries it.
    const { qr_payload: payload } = (await (await polled).json()) as { qr_payload?: string | null };
    expect(payload).toContain(`/sandbox/pay/${invoice.id}`);

    const payer = await page.context().newPage();
    await payer.goto(new URL(payload ?? "", serverUrl()).toString());
    await payer.getByRole("button", { name: "To‘lash" }).click();

    await toastWith(page, "Click to‘lovi qabul qilindi").waitFor();
    await qr.waitFor({ state: "detached" });
    await panel.getByText("QR to‘lov tasdiqlandi. Qabulni yakunlashingiz mumkin.").waitFor();
    await page.getByRole("dialog", { name: "Qabulni yakunlash" }).waitFor();
    const body = await complete(page, "Chek bilan yakunlash");
    expect(body).toMatchObject({ payment_method: "click", paid_amount_uzs: 120_000, debt_uzs: 0, provider_reference: invoice.id });
    const receipt = page.getByRole("dialog", { name: "Chek tayyor" });
    await receipt.waitFor();
    // The next visit starts on cash, not on the QR method of the last one.
    await receipt.getByRole("button", { name: "Yangi qabul" }).click();
    await receipt.waitFor({ state: "detached" });
    expect(await panel.getByRole("button", { name: "Naqd", exact: true }).getAttribute("aria-pressed")).toBe("true");
    expectNoProblems(problems);
    await page.context().close();
  });
});
