import { looksUzbekLatin, TRANSLATIONS, SHARED_LATIN_TERMS, type Locale, type TranslationTree } from "@tulpor/i18n";
import serverMessages from "../../../packages/i18n/src/server-messages.json";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { openPage } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { firstDemoOperator, onPath, toastWith, useBrowser } from "../fixtures/desk-steps";
import { artifactPath } from "../fixtures/paths";

const browser = useBrowser();

/** Data of the demo clinic, which stays as the clinic wrote it. */
const THERAPIST = "Terapevt konsultatsiyasi";
const DOCTOR = "Karimov Dilshod Rustamovich";
const DAY_SCHEDULE = /Kunduzgi smena/;

function flatten(tree: TranslationTree, prefix = ""): [string, string][] {
  return Object.entries(tree).flatMap(([key, value]) =>
    typeof value === "string" ? [[prefix + key, value] as [string, string]] : flatten(value, `${prefix}${key}.`),
  );
}

const uzbek = new Map(flatten(TRANSLATIONS["uz-Latn"]));
/** The English table's own texts (those it keeps in Uzbek, like the shared terms, left out). */
const englishTexts = flatten(TRANSLATIONS.en).filter(([key, text]) => uzbek.get(key) !== text);
const shared = new Set<string>(SHARED_LATIN_TERMS);
const uzbekWords = new Set([...uzbek.values()].flatMap((text) => text.match(/[A-Za-z]+/g) ?? []).map((word) => word.toLowerCase()));
/** English words of the English table that are not also Uzbek words or shared terms. */
const englishWords = new Set(
  englishTexts
    .flatMap(([, text]) => text.replace(/\{\{\w+\}\}/g, " ").match(/[A-Za-z]{3,}/g) ?? [])
    .filter((word) => !shared.has(word) && !uzbekWords.has(word.toLowerCase()))
    .map((word) => word.toLowerCase()),
);
/** Whole English phrases: each text's runs between interpolation slots. */
const englishPhrases = englishTexts
  .flatMap(([, text]) => text.split(/\{\{\w+\}\}/))
  .map((part) => part.trim())
  .filter((part) => part.length >= 4 && /[A-Za-z]{3,}/.test(part) && !shared.has(part));

/** The English of a page's visible text: phrases of the English table, and its words. */
async function englishOn(page: Page): Promise<{ phrases: string[]; words: string[] }> {
  // E-mail addresses are the accounts' names, not text of the interface.
  const text = (await page.locator("body").innerText()).replace(/\S+@\S+/g, " ");
  const words = [...new Set((text.match(/[A-Za-z]{3,}/g) ?? []).filter((word) => englishWords.has(word.toLowerCase())))];
  return { phrases: englishPhrases.filter((phrase) => text.includes(phrase)), words };
}

/** A text of `locale`'s table by its key. */
function text(locale: Locale, key: string): string {
  const found = new Map(flatten(TRANSLATIONS[locale])).get(key);
  if (found === undefined) throw new Error(`${locale} has no ${key}`);
  return found;
}

const LANGUAGES: { name: string; locale: Locale; file: string }[] = [
  { name: "Ўзбекча", locale: "uz-Cyrl", file: "uz-cyrl" },
  { name: "Русский", locale: "ru", file: "ru" },
];

describe("the interface in another language", () => {
  it.each(LANGUAGES)("$name: chosen on the sign-in page, a receptionist completes a visit and sees the queue board, with no English shown", async ({ name, locale, file }) => {
    const t = (key: string) => text(locale, key);
    const { page, problems } = await openPage(browser(), serverUrl(), { timezoneId: "Asia/Tashkent" });

    await page.goto("/login");
    const card = page.getByTestId("login-page");
    await card.waitFor();
    await page.getByRole("group", { name: "Til" }).getByRole("button", { name }).click();
    await card.getByRole("button", { name: t("auth.submit"), exact: true }).waitFor();
    const receptionist = accountOf(demoAccounts(), "receptionist");
    await card.getByLabel(t("auth.email")).fill(receptionist.email);
    await card.getByLabel(t("auth.password")).fill(receptionist.password);
    await card.getByRole("button", { name: t("auth.submit"), exact: true }).click();
    await page.waitForURL(onPath("/reception"));
    expect(await page.evaluate(() => document.documentElement.lang)).toBe(locale);

    // The side menu follows the language.
    const sidebar = page.getByTestId("sidebar");
    await sidebar.getByRole("link", { name: t("nav.reception"), exact: true }).waitFor();

    // A cash shift, opened in this language when none is open.
    const bar = page.getByTestId("shift-bar");
    const open = bar.getByText(t("cashier.shift.open"));
    await open.or(bar.getByText(t("cashier.shift.closed"))).waitFor();
    if (!(await open.isVisible())) {
      const operator = firstDemoOperator();
      await bar.getByRole("button", { name: t("cashier.shift.openShift") }).click();
      const dialog = page.getByRole("dialog", { name: t("cashier.shift.openShift") });
      await dialog.getByRole("radio", { name: DAY_SCHEDULE }).click();
      await dialog.getByRole("radio", { name: operator.operator }).click();
      await dialog.getByLabel(t("cashier.shift.pin")).fill(operator.pin);
      await dialog.getByRole("button", { name: t("cashier.shift.openShift") }).click();
      await open.waitFor();
    }

    // A new patient, a doctor, a service, paid in cash with a receipt.
    const lastName = `Tilov${Date.now().toString(36)}`;
    await page.getByTestId("reception-page").getByRole("button", { name: t("reception.desk.newPatient"), exact: true }).click();
    const newPatient = page.getByRole("dialog", { name: t("reception.newPatient.title") });
    await newPatient.getByLabel(t("reception.newPatient.lastName")).fill(lastName);
    await newPatient.getByLabel(t("reception.newPatient.firstName")).fill("Aziz");
    await newPatient.getByRole("button", { name: t("reception.newPatient.save") }).click();
    await toastWith(page, t("reception.newPatient.created")).waitFor();
    await page.getByTestId("selected-patient").getByText(lastName).waitFor();
    await page.getByRole("button", { name: new RegExp(`^${DOCTOR}`) }).click();
    await page.getByTestId("service-tiles").getByRole("button", { name: new RegExp(`^${THERAPIST}`) }).click();
    await page.keyboard.type("=");
    await page.getByTestId("payment-panel").getByRole("button", { name: t("reception.desk.complete") }).click();
    const confirm = page.getByRole("dialog", { name: t("reception.desk.confirmTitle") });
    await confirm.getByRole("button", { name: t("reception.desk.completeWithReceipt") }).click();
    await toastWith(page, t("reception.desk.completed")).waitFor();
    const receipt = page.getByRole("dialog", { name: t("reception.desk.receiptTitle") });
    await receipt.waitFor();
    expect(await receipt.textContent()).toContain(lastName);
    await page.screenshot({ path: artifactPath(`language-${file}-desk.png`) });
    expect(await englishOn(page)).toEqual({ phrases: [], words: [] });

    // The queue board, reached through the menu, with the new visit waiting.
    await receipt.getByRole("button", { name: t("reception.desk.nextVisit") }).click();
    await receipt.waitFor({ state: "detached" });
    await sidebar.getByRole("link", { name: t("nav.queue"), exact: true }).click();
    await page.waitForURL(onPath("/queue"));
    await page.getByRole("heading", { level: 1, name: t("queue.page.title") }).waitFor();
    await page.getByTestId("queue-card").filter({ hasText: lastName }).first().waitFor();
    await page.screenshot({ path: artifactPath(`language-${file}-queue.png`), fullPage: true });
    expect(await englishOn(page)).toEqual({ phrases: [], words: [] });

    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});

/**
 * Texts of the demo clinic's data (names of people, services, schedules and the clinic), which stay
 * as the clinic wrote them whatever the page's language.
 */
const CLINIC_DATA = [/Demo/, /Karimov|Dilshod|Rustamovich|Yusupova|Malika|Anvarovna|Jasur|Toshmatov|Dilnoza|Karimova/, /Kunduzgi smena|Tungi smena/, /konsultatsiya|tahlil|Terapevt|Kardiolog|Nevrolog|Pediatr|EKG|UZI|rentgen/i];

/** Lines of the page's visible text that read as Uzbek in Latin letters, the clinic's data aside. */
async function uzbekLatinOn(page: Page): Promise<string[]> {
  const text = (await page.locator("body").innerText()).replace(/\S+@\S+/g, " ");
  return text
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => line !== "" && looksUzbekLatin(line) && !CLINIC_DATA.some((data) => data.test(line)));
}

describe("the desks from the sign-in page to the settings", () => {
  it.each(LANGUAGES)("$name: answers a failed sign-in in it, keeps it across a reload and shows no English or Uzbek Latin on the desk's pages", async ({ name, locale, file }) => {
    const t = (key: string) => text(locale, key);
    const { page, problems } = await openPage(browser(), serverUrl(), { timezoneId: "Asia/Tashkent" });
    await page.goto("/login");
    const card = page.getByTestId("login-page");
    await card.waitFor();
    await page.getByRole("group", { name: "Til" }).getByRole("button", { name }).click();
    const owner = accountOf(demoAccounts(), "clinic_owner");

    // The sign-in service's refusal, in the chosen language.
    await card.getByLabel(t("auth.email")).fill(owner.email);
    await card.getByLabel(t("auth.password")).fill(`${owner.password}-wrong`);
    await card.getByRole("button", { name: t("auth.submit"), exact: true }).click();
    const refusal: Readonly<Record<string, string>> = serverMessages.exact["Email yoki parol noto‘g‘ri"];
    await toastWith(page, refusal[locale] ?? "").waitFor();

    await card.getByLabel(t("auth.password")).fill(owner.password);
    await card.getByRole("button", { name: t("auth.submit"), exact: true }).click();
    await page.waitForURL(onPath("/dashboard"));

    // After a reload the page is in it, and so is every request from the first one on.
    const languages: string[] = [];
    page.on("request", (request) => {
      const url = new URL(request.url());
      if (url.pathname.startsWith("/api/") || url.pathname.startsWith("/auth/") || url.pathname.startsWith("/rest/")) {
        languages.push(request.headers()["accept-language"] ?? "");
      }
    });
    await page.reload();
    const sidebar = page.getByTestId("sidebar");
    await sidebar.waitFor();
    await page.waitForLoadState("networkidle");
    await page.screenshot({ path: artifactPath(`language-${file}-walk-reloaded.png`), fullPage: true });
    await sidebar.getByRole("link", { name: t("nav.dashboard"), exact: true }).waitFor();
    expect(await page.evaluate(() => [document.documentElement.lang, localStorage.getItem("tulpor-language")])).toEqual([locale, locale]);

    const found: Record<string, { english: { phrases: string[]; words: string[] }; uzbek: string[] }> = {};
    for (const [path, name] of [
      ["/reception", "reception"],
      ["/queue", "queue"],
      ["/cashier", "cashier"],
      ["/journal", "journal"],
      ["/settings", "settings"],
      ["/settings/catalog/rooms", "catalog"],
    ] as const) {
      await page.goto(path);
      await page.waitForURL(onPath(path));
      await page.getByRole("heading", { level: 1 }).first().waitFor();
      await page.waitForLoadState("networkidle");
      await page.screenshot({ path: artifactPath(`language-${file}-walk-${name}.png`), fullPage: true });
      found[name] = { english: await englishOn(page), uzbek: await uzbekLatinOn(page) };
      if (name === "catalog") {
        // A catalog form: its title, fields and choices in the language too.
        await page.getByRole("button", { name: t("settings.catalogEditor.add") }).click();
        const form = page.getByRole("dialog");
        await form.getByText(t("settings.catalogField.capacity")).waitFor();
        await page.screenshot({ path: artifactPath(`language-${file}-walk-catalog-form.png`), fullPage: true });
        found["catalog-form"] = { english: await englishOn(page), uzbek: await uzbekLatinOn(page) };
      }
    }
    const clean = { english: { phrases: [], words: [] }, uzbek: [] };
    expect(found).toEqual({ reception: clean, queue: clean, cashier: clean, journal: clean, settings: clean, catalog: clean, "catalog-form": clean });
    expect(languages.length).toBeGreaterThan(3);
    expect(languages.filter((language) => language !== locale)).toEqual([]);

    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});
