import { readFileSync } from "node:fs";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { apiSessionOf, type ApiCall } from "../fixtures/api-session";
import { NBSP, firstDemoOperator, onPath, ownerOnDashboard, toastWith, useBrowser } from "../fixtures/desk-steps";
import { artifactPath } from "../fixtures/paths";
import { serverUrl } from "../fixtures/clinic";

const browser = useBrowser();

/** The feed reads itself again every 60 s; a row seen well before that came through realtime. */
const LIVE_WITHIN_MS = 25_000;

interface Service {
  id: string;
  price_uzs: number;
  name_i18n: Record<string, string>;
}

/** The cash desk's figures this test reads. */
interface Kpis {
  today_total: number;
  month_revenue: number;
}

interface CheckoutAnswer {
  transaction_id: string;
  patient_id?: string;
}

/** A name no other test of this file has used. */
function uniqueName(prefix: string): string {
  return `${prefix}${Date.now().toString(36)}${Math.floor(Math.random() * 1e4).toString(36)}`;
}

/** The reception shift, opened through the API as the receptionist when none is open. */
async function ensureOpenShift(receptionist: ApiCall, owner: ApiCall): Promise<void> {
  const active = await receptionist<{ id?: string } | null>("/api/v1/shifts/active");
  if (active?.id) return;
  const demo = firstDemoOperator();
  const operators = await owner<{ id: string; full_name?: string; name?: string }[]>("/api/v1/shift-operators");
  const operator = operators.find((row) => (row.full_name ?? row.name) === demo.operator);
  if (!operator) throw new Error(`no shift operator named ${demo.operator}`);
  await receptionist("/api/v1/shifts/open", { method: "POST", body: { operator_id: operator.id, pin: demo.pin, opening_cash_uzs: 0 } });
}

/** A cash checkout of one service for a new patient, taken at the reception desk through the API. */
async function checkoutAtDesk(lastName: string): Promise<{ transactionId: string; service: Service }> {
  const receptionist = await apiSessionOf("receptionist");
  const owner = await apiSessionOf("clinic_owner");
  await ensureOpenShift(receptionist, owner);
  const services = await receptionist<Service[]>("/api/v1/services");
  const service = services.find((row) => row.price_uzs > 0);
  if (!service) throw new Error("the demo catalogue has no priced service");
  const answer = await receptionist<CheckoutAnswer>("/api/v1/reception/checkout", {
    method: "POST",
    body: {
      patient: { last_name: lastName, first_name: "Jurnal" },
      items: [{ service_id: service.id, quantity: 1, unit_price_uzs: service.price_uzs, discount_uzs: 0 }],
      payment_method: "cash",
      paid_amount_uzs: service.price_uzs,
      debt_uzs: 0,
    },
  });
  return { transactionId: answer.transaction_id, service };
}

const grouped = (amount: number) => String(amount).replace(/\B(?=(\d{3})+(?!\d))/g, NBSP);

async function ownerOnJournal(): Promise<{ page: Page; problems: { pageErrors: unknown[] } }> {
  const { page, problems } = await ownerOnDashboard(browser());
  await page.goto("/journal");
  await page.waitForURL(onPath("/journal"));
  await page.getByRole("heading", { name: "Yagona jurnal" }).waitFor();
  return { page, problems };
}

describe("the journal", () => {
  it("shows a reception checkout live, without a reload", async () => {
    const { page, problems } = await ownerOnJournal();
    await page.getByTestId("journal-figures").waitFor();
    // A mark on the running page: a reload would take it away.
    await page.evaluate(() => {
      (window as unknown as { journalMark?: string }).journalMark = "same page";
    });

    const lastName = uniqueName("Jonli");
    const { transactionId } = await checkoutAtDesk(lastName);

    const row = page.locator(`[data-testid="journal-row"][data-ref-id="${transactionId}"]`);
    await row.waitFor({ timeout: LIVE_WITHIN_MS });
    expect(await row.textContent()).toContain(lastName);
    expect(await page.evaluate(() => (window as unknown as { journalMark?: string }).journalMark)).toBe("same page");
    await page.screenshot({ path: artifactPath("journal-live.png"), fullPage: true });
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });

  it("corrects a payment with the journal PIN: a wrong PIN changes nothing, the right one shows in the entry and the cash desk's figures", async () => {
    const owner = await apiSessionOf("clinic_owner");
    const lastName = uniqueName("Tuzat");
    const { transactionId, service } = await checkoutAtDesk(lastName);
    const pinState = await owner<{ initial_pin: string }>("/api/v1/journal/pin");
    const kpisBefore = await owner<Kpis>("/api/v1/cashier/kpis");

    const { page, problems } = await ownerOnJournal();
    const row = page.locator(`[data-testid="journal-row"][data-ref-id="${transactionId}"]`);
    await row.waitFor();
    await row.getByRole("button", { name: "Batafsil ko'rish" }).click();
    await page.waitForURL((url) => url.pathname === `/journal/entry/${transactionId}`);
    await page.getByTestId("entry-total").getByText(`${grouped(service.price_uzs)} so'm`).waitFor();

    await page.getByRole("button", { name: "Tahrirlash", exact: true }).first().click();
    const panel = page.getByTestId("edit-panel");
    await panel.getByLabel("Soni").fill("2");
    await panel.getByTestId("edit-new-total").getByText(`${grouped(service.price_uzs * 2)} so'm`).waitFor();

    // A wrong PIN: refused, the payment unchanged.
    const wrong = pinState.initial_pin === "9999" ? "8888" : "9999";
    await panel.getByLabel("Jurnal PIN-kodi").fill(wrong);
    await panel.getByRole("button", { name: /^Saqlash/ }).click();
    await toastWith(page, "PIN").waitFor();
    const unchanged = await owner<{ total_uzs: number }>(`/api/v1/transactions/${transactionId}`);
    expect(unchanged.total_uzs).toBe(service.price_uzs);

    await panel.getByLabel("Jurnal PIN-kodi").fill(pinState.initial_pin);
    await panel.getByRole("button", { name: /^Saqlash/ }).click();
    await toastWith(page, `Saqlandi: ${grouped(service.price_uzs)} → ${grouped(service.price_uzs * 2)} so'm`).waitFor();

    // The entry opened again shows the new figures, read from the server.
    await page.goto(`/journal/entry/${transactionId}`);
    await page.getByTestId("entry-total").getByText(`${grouped(service.price_uzs * 2)} so'm`).waitFor();
    await page.getByTestId("entry-paid").getByText(`${grouped(service.price_uzs)} so'm`).waitFor();
    await page.getByTestId("entry-debt").getByText(`${grouped(service.price_uzs)} so'm`).waitFor();
    await page.screenshot({ path: artifactPath("journal-entry-corrected.png"), fullPage: true });

    // The cash desk's figures follow the correction: the month's revenue grew by the added line,
    // while the money taken today is what was paid, now partly owed.
    const kpisAfter = await owner<Kpis>("/api/v1/cashier/kpis");
    expect(kpisAfter.month_revenue - kpisBefore.month_revenue).toBe(service.price_uzs);
    expect(kpisAfter.today_total).toBe(kpisBefore.today_total);
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});

describe("patient files", () => {
  it("upload, open through a signed link that expires, download, and delete", async () => {
    const owner = await apiSessionOf("clinic_owner");
    const lastName = uniqueName("Fayl");
    await checkoutAtDesk(lastName);
    const found = await owner<{ items: { id: string }[] }>(`/api/v1/patients?q=${encodeURIComponent(lastName)}`);
    const patientId = found.items[0]?.id;
    if (!patientId) throw new Error(`the patient ${lastName} was not registered`);

    const { page, problems } = await ownerOnDashboard(browser());
    await page.goto(`/patient/${patientId}`);
    await page.getByTestId("patient-name").getByText(lastName, { exact: false }).waitFor();
    const files = page.getByTestId("patient-files");
    const content = `Tahlil natijasi ${lastName}`;
    await files.getByTestId("patient-file-input").setInputFiles({ name: "natija.txt", mimeType: "text/plain", buffer: Buffer.from(content) });
    await toastWith(page, "Fayl yuklandi").waitFor();
    const file = files.getByTestId("patient-file").filter({ hasText: "natija.txt" });
    await file.waitFor();
    await page.screenshot({ path: artifactPath("patient-profile.png"), fullPage: true });

    // "Ochish" opens a new tab on a signed link of the file.
    const [tab] = await Promise.all([page.context().waitForEvent("page"), file.getByRole("button", { name: "Ochish" }).click()]);
    await tab.waitForURL((url) => url.pathname.startsWith("/storage/v1/object/sign/"));
    await tab.waitForLoadState();
    expect(await tab.textContent("body")).toContain(content);
    const signed = new URL(tab.url());
    await tab.close();

    // "Yuklab olish" saves the file under its own name.
    const [saved] = await Promise.all([page.waitForEvent("download"), file.getByRole("button", { name: "Yuklab olish" }).click()]);
    expect(saved.suggestedFilename()).toBe("natija.txt");
    expect(readFileSync(await saved.path(), "utf8")).toBe(content);

    // The same object with a link of three seconds: it opens at once and is refused after.
    const objectPath = decodeURIComponent(signed.pathname.replace("/storage/v1/object/sign/clinic-media/", ""));
    const token = await page.evaluate(() => {
      const stored = localStorage.getItem("tulpor.auth");
      return stored ? (JSON.parse(stored) as { access_token: string }).access_token : "";
    });
    const sign = await fetch(new URL(`/storage/v1/object/sign/clinic-media/${objectPath}`, serverUrl()), {
      method: "POST",
      headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
      body: JSON.stringify({ expiresIn: 3 }),
    });
    expect(sign.status).toBe(200);
    const { signedURL } = (await sign.json()) as { signedURL: string };
    const short = new URL(`/storage/v1${signedURL}`, serverUrl());
    const fresh = await fetch(short);
    expect(fresh.status).toBe(200);
    expect(await fresh.text()).toBe(content);
    await expect.poll(async () => (await fetch(short)).status, { timeout: 15_000, interval: 250 }).toBeGreaterThanOrEqual(400);
    const refused = await page.context().newPage();
    const answer = await refused.goto(short.toString());
    expect(answer?.status()).toBeGreaterThanOrEqual(400);
    expect(await refused.textContent("body")).not.toContain(content);
    await refused.close();

    // Deleting asks first; the file leaves the list and its links stop opening it.
    await file.getByRole("button", { name: "O'chirish" }).click();
    await page.getByRole("alertdialog").getByRole("button", { name: "O'chirish" }).click();
    await toastWith(page, "Fayl o'chirildi").waitFor();
    await file.waitFor({ state: "detached" });
    await files.getByText("Fayl yo'q").waitFor();
    expect((await fetch(signed)).status).toBe(403);
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});
