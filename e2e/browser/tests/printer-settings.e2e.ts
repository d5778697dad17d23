import { execFileSync } from "node:child_process";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { apiSessionOf, type ApiCall } from "../fixtures/api-session";
import { launchBrowser, openPage, type PageProblems } from "../fixtures/browser";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { accountOf } from "../fixtures/demo-accounts";
import { renderedReceipt, startFakeNetworkPrinter, type FakeNetworkPrinter } from "../fixtures/fake-network-printer";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

interface PrinterRecord {
  name: string;
  is_default: boolean;
  purpose: string;
  encoding: string;
}

let browser: Browser;
let page: Page;
let problems: PageProblems;
let desk: FakeNetworkPrinter;
let other: FakeNetworkPrinter;
let asAdmin: ApiCall;
/** The documents the page asked the server to print, in order. */
const printed: { printer_id?: string; kind: string; content: unknown }[] = [];

const toast = (type: "success" | "error", text: string) =>
  page.locator(`[data-sonner-toast][data-type="${type}"]`).filter({ hasText: text }).first();
const rowOf = (name: string) => page.getByTestId("printer-row").filter({ hasText: name });
const dialog = () => page.getByRole("dialog");

async function addNetworkPrinter(name: string, port: number) {
  await page.getByRole("button", { name: "Yangi printer" }).first().click();
  await dialog().getByLabel("Nom *").fill(name);
  await dialog().getByLabel("IP manzili *").fill("127.0.0.1");
  await dialog().getByLabel("Port").fill(String(port));
  await dialog().getByLabel(/Asosiy printer sifatida belgilash/).check();
  await dialog().getByRole("button", { name: "Saqlash" }).click();
  await toast("success", "Qo'shildi").waitFor({ state: "visible" });
  await rowOf(name).waitFor({ state: "visible" });
}

beforeAll(async () => {
  desk = await startFakeNetworkPrinter();
  other = await startFakeNetworkPrinter();
  browser = await launchBrowser();
  ({ page, problems } = await openPage(browser, serverUrl()));
  page.on("request", (request) => {
    if (new URL(request.url()).pathname === "/api/v1/thermal-printers/print") printed.push(request.postDataJSON() as (typeof printed)[number]);
  });
  asAdmin = await apiSessionOf("clinic_admin");
  const admin = accountOf(demoAccounts(), "clinic_admin");
  await signInWithPassword(page, admin.email, admin.password);
  await page.waitForURL((url) => url.pathname !== "/login");
});
afterAll(async () => {
  await browser.close();
  await desk.close();
  await other.close();
});

describe("the thermal printers page, as the clinic administrator", () => {
  it("adds a network printer as the default and its test print reaches it as the renderer's exact bytes", async () => {
    await page.goto("/settings/thermal-printers");
    await page.getByText("Printer sozlanmagan").waitFor({ state: "visible" });
    await addNetworkPrinter("Qabulxona kassa", desk.port);
    await rowOf("Qabulxona kassa").getByText("Default").waitFor({ state: "visible" });
    expect(await rowOf("Qabulxona kassa").textContent()).toContain(`LAN · 127.0.0.1:${desk.port} · 80mm`);

    await rowOf("Qabulxona kassa").getByRole("button", { name: "Sinov" }).click();
    await toast("success", "Sinov chek yuborildi").waitFor({ state: "visible" });
    const [job] = await desk.waitForJobs(1);
    expect(printed).toHaveLength(1);
    const sent = printed[0];
    expect(sent?.kind).toBe("other");
    expect(sent?.content).toMatchObject({ header: "TEST CHEK", title: "Printer sinovi", footer: "Sinov muvaffaqiyatli", cut: true });
    const stored = await asAdmin<PrinterRecord[]>("/api/v1/thermal-printers");
    expect(job?.equals(renderedReceipt(sent?.content, "80mm", stored[0]?.encoding))).toBe(true);
    await page.screenshot({ path: artifactPath("thermal-printers.png"), fullPage: true });
  });

  it("moves the default to a second receipt printer: never two defaults of one purpose", async () => {
    await addNetworkPrinter("Ikkinchi kassa", other.port);
    await rowOf("Ikkinchi kassa").getByText("Default").waitFor({ state: "visible" });
    await page.waitForFunction(() => document.querySelectorAll('[data-testid="printer-row"]').length === 2);
    expect(await rowOf("Qabulxona kassa").getByText("Default").count()).toBe(0);
    const stored = await asAdmin<PrinterRecord[]>("/api/v1/thermal-printers");
    expect(stored.filter((p) => p.is_default && p.purpose === "receipt").map((p) => p.name)).toEqual(["Ikkinchi kassa"]);

    // Making the first one default again through its edit form moves the flag back.
    await rowOf("Qabulxona kassa").getByRole("button", { name: "Tahrir" }).click();
    await dialog().getByLabel(/Asosiy printer sifatida belgilash/).check();
    await dialog().getByRole("button", { name: "Saqlash" }).click();
    await toast("success", "Saqlandi").waitFor({ state: "visible" });
    await rowOf("Qabulxona kassa").getByText("Default").waitFor({ state: "visible" });
    const after = await asAdmin<PrinterRecord[]>("/api/v1/thermal-printers");
    expect(after.filter((p) => p.is_default && p.purpose === "receipt").map((p) => p.name)).toEqual(["Qabulxona kassa"]);
    expect(problems.pageErrors).toEqual([]);
  });
});

describe("the receipt printer page", () => {
  it("saves the clinic's appearance on the server; another role may not", async () => {
    await page.goto("/settings/printer");
    const brand = page.getByLabel("Brend nom (chek ustida)");
    await brand.waitFor({ state: "visible" });
    await brand.fill("SHIFO NUR");
    await page.getByLabel("QR kod ko‘rsatish").check();
    await page.getByLabel("QR kod matni / havola").fill("https://t.me/shifo_nur");
    await page.getByTestId("qr-preview").locator("svg").waitFor({ state: "visible" });
    await page.getByRole("button", { name: "Saqlash" }).click();
    await toast("success", "Saqlandi").waitFor({ state: "visible" });
    await page.screenshot({ path: artifactPath("receipt-printer.png"), fullPage: true });

    const me = await asAdmin<{ clinic: { receipt_settings: Record<string, unknown> } }>("/api/v1/auth/me");
    expect(me.clinic.receipt_settings).toMatchObject({ brand_name: "SHIFO NUR", qr_enabled: true, qr_text: "https://t.me/shifo_nur" });
    await page.reload();
    // The form is drawn once the stored settings have arrived; poll until it shows them.
    await expect.poll(() => page.getByLabel("Brend nom (chek ustida)").inputValue()).toBe("SHIFO NUR");

    const asReceptionist = await apiSessionOf("receptionist");
    await expect(
      asReceptionist("/api/v1/auth/clinic/receipt-settings", { method: "PATCH", body: { ...me.clinic.receipt_settings, brand_name: "X" } }),
    ).rejects.toThrow(/403/);
    expect(problems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
  });
});

describe("the shift report settings, opened from the receipt printer page", () => {
  const SETTINGS_KEY = "tulpor_shift_report_settings_v1";
  const storedSettings = () => page.evaluate((key) => localStorage.getItem(key), SETTINGS_KEY);
  const current = () => page.getByTestId("shift-report-current");
  const settingsDialog = () => page.getByRole("dialog", { name: "Smena hisoboti sozlamalari" });

  it("prints samples with the dialog's values, stores them only on Saqlash, and opens with them after a reload", async () => {
    await page.goto("/settings/printer");
    await expect.poll(() => current().textContent()).toBe("A4 · Smena hisoboti");
    await page.getByRole("button", { name: "Sozlash va sinash" }).click();
    const dialog = settingsDialog();
    await dialog.getByLabel("Sarlavha matni").fill("Kechki smena");
    await dialog.getByLabel("Rasxotlar jadvali").uncheck();
    await dialog.getByRole("textbox", { name: "Pastki matn (footer)" }).fill("Shifo Nur CRM");
    await dialog.getByRole("button", { name: "80mm termal" }).click();

    // A4: a PDF download of the sample shift with the dialog's title, footer and sections.
    const waiting = page.waitForEvent("download");
    await dialog.getByRole("button", { name: "A4 PDF" }).click();
    const file = await waiting;
    expect(file.suggestedFilename()).toMatch(/^smena-hisoboti-\d{4}-\d\d-\d\d\.pdf$/);
    const pdfPath = artifactPath("shift-report-sample.pdf");
    await file.saveAs(pdfPath);
    const text = execFileSync("pdftotext", ["-layout", pdfPath, "-"], { encoding: "utf8" });
    expect(text).toContain("Kechki smena");
    expect(text).toContain("Shifo Nur CRM");
    expect(text).toContain("Test Navbatchi");
    expect(text).toContain("Ishlagan xodimlar");
    expect(text).not.toContain("Rasxotlar (");

    // 80mm: down the receipt paths, here the clinic's default network printer; it receives the
    // renderer's exact bytes of what the page sent.
    const jobsBefore = (await desk.waitForJobs(0)).length;
    const sentBefore = printed.length;
    await dialog.getByRole("button", { name: "80mm", exact: true }).click();
    const jobs = await desk.waitForJobs(jobsBefore + 1);
    const sample = printed[sentBefore];
    expect(printed).toHaveLength(sentBefore + 1);
    expect(sample?.kind).toBe("other");
    expect(JSON.stringify(sample?.content)).toContain("Kechki smena");
    expect(JSON.stringify(sample?.content)).not.toContain("Rasxotlar (");
    const stored = await asAdmin<(PrinterRecord & { port: number })[]>("/api/v1/thermal-printers");
    const deskRecord = stored.find((p) => p.port === desk.port);
    expect(jobs[jobsBefore]?.equals(renderedReceipt(sample?.content, "80mm", deskRecord?.encoding))).toBe(true);
    // Samples store nothing.
    expect(await storedSettings()).toBeNull();

    await dialog.getByRole("button", { name: "Saqlash" }).click();
    await toast("success", "Smena hisoboti sozlamalari saqlandi").waitFor({ state: "visible" });
    await expect.poll(() => current().textContent()).toBe("80MM · Kechki smena");
    expect(JSON.parse((await storedSettings()) ?? "null")).toMatchObject({
      paper_width: "80mm",
      title: "Kechki smena",
      footer_note: "Shifo Nur CRM",
      sections: { expenses_table: false, staff_list: true },
    });

    await page.reload();
    await expect.poll(() => current().textContent()).toBe("80MM · Kechki smena");
    await page.getByRole("button", { name: "Sozlash va sinash" }).click();
    await expect.poll(() => settingsDialog().getByLabel("Sarlavha matni").inputValue()).toBe("Kechki smena");
    expect(await settingsDialog().getByLabel("Rasxotlar jadvali").isChecked()).toBe(false);
    await page.screenshot({ path: artifactPath("shift-report-settings.png"), fullPage: true });
    await settingsDialog().getByRole("button", { name: "Bekor" }).click();
    await settingsDialog().waitFor({ state: "detached" });
    expect(problems.pageErrors).toEqual([]);
  });
});
