import type { Browser, Page, Request } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { launchBrowser, openPage, type PageProblems } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

let browser: Browser;
let page: Page;
let problems: PageProblems;
/** Every request the page made to the catalog, as "METHOD path?query". */
const catalogRequests: string[] = [];

const CREATED = "E2E sinov xizmati";
const EDITED = "E2E tahrirlangan xizmat";

const onPath = (path: string) => (url: URL) => url.pathname === path;
const toast = (type: "success" | "error", text: string) =>
  page.locator(`[data-sonner-toast][data-type="${type}"]`).filter({ hasText: text });
const rowOf = (name: string) => page.getByTestId("catalog-table").getByRole("row").filter({ hasText: name });
const panel = () => page.getByRole("dialog");

function recordCatalogRequest(request: Request) {
  const url = new URL(request.url());
  if (url.pathname.startsWith("/api/v1/catalog/")) catalogRequests.push(`${request.method()} ${url.pathname}${url.search}`);
}

beforeAll(async () => {
  browser = await launchBrowser();
  ({ page, problems } = await openPage(browser, serverUrl()));
  page.on("request", recordCatalogRequest);
  const owner = accountOf(demoAccounts(), "clinic_owner");
  await signInWithPassword(page, owner.email, owner.password);
  await page.waitForURL(onPath("/dashboard"));
  await page.goto("/settings/catalog/services");
  await page.getByTestId("catalog-table").waitFor({ state: "visible" });
});
afterAll(async () => {
  await browser.close();
});

describe("the catalog editor, as the clinic owner", () => {
  it("lists the demo services and finds UZI qorin for the search uzi", async () => {
    await expect(page.getByRole("heading", { name: "Xizmatlar", level: 1 }).isVisible()).resolves.toBe(true);
    expect(await page.getByTestId("catalog-total").textContent()).toMatch(/^Jami: [1-9]\d* yozuv$/);
    await page.getByPlaceholder("Qidirish…").fill("uzi");
    await rowOf("UZI qorin").waitFor({ state: "visible" });
    expect(catalogRequests).toContain("GET /api/v1/catalog/services?page=1&pageSize=200&q=uzi");
    await page.getByPlaceholder("Qidirish…").fill("");
  });

  it("adds a service named in Uzbek with price 0, edits it to version 2", async () => {
    await page.getByRole("button", { name: "Qo‘shish" }).click();
    await panel().getByText("Yangi yozuv — Xizmatlar").waitFor({ state: "visible" });
    await panel().getByPlaceholder("O‘zbekcha (lotin) *").fill(CREATED);
    await panel().getByRole("spinbutton", { name: "Narxi (UZS)" }).fill("0");
    await page.screenshot({ path: artifactPath("catalog-form.png") });
    await panel().getByRole("button", { name: "Saqlash" }).click();
    await toast("success", "Muvaffaqiyatli saqlandi").waitFor({ state: "visible" });
    await panel().waitFor({ state: "detached" });
    await rowOf(CREATED).getByText("v1").waitFor({ state: "visible" });

    await rowOf(CREATED).getByRole("button", { name: "Tahrir" }).click();
    await panel().getByText("Tahrirlash — Xizmatlar").waitFor({ state: "visible" });
    await panel().getByPlaceholder("O‘zbekcha (lotin) *").fill(EDITED);
    await panel().getByRole("button", { name: "Saqlash" }).click();
    await toast("success", "Yangilandi").waitFor({ state: "visible" });
    await rowOf(EDITED).getByText("v2").waitFor({ state: "visible" });
    expect(catalogRequests.filter((r) => r.startsWith("PATCH "))).toEqual([
      expect.stringMatching(/^PATCH \/api\/v1\/catalog\/services\/[^?]+\?version=1$/) as string,
    ]);
    await page.screenshot({ path: artifactPath("catalog-list.png"), fullPage: true });
  });

  it("archives it after the confirmation, shows it marked among archived rows and restores it", async () => {
    await rowOf(EDITED).getByRole("button", { name: "Arxiv" }).click();
    const question = page.getByRole("alertdialog");
    await question.getByText(`"${EDITED}" arxivlansinmi?`).waitFor({ state: "visible" });
    await question.getByRole("button", { name: "Arxiv" }).click();
    await toast("success", "Arxivlandi").waitFor({ state: "visible" });
    await rowOf(EDITED).waitFor({ state: "detached" });

    await page.getByRole("checkbox", { name: "Arxivlanganlarni ko‘rsatish" }).check();
    const archived = rowOf(EDITED);
    await archived.getByText("Arxivlangan").waitFor({ state: "visible" });
    expect(catalogRequests).toContain("GET /api/v1/catalog/services?page=1&pageSize=200&includeArchived=true");
    await archived.scrollIntoViewIfNeeded();
    await page.screenshot({ path: artifactPath("catalog-archived.png") });

    await archived.getByRole("button", { name: "Tiklash" }).click();
    await toast("success", "Tiklandi").waitFor({ state: "visible" });
    await rowOf(EDITED).getByRole("button", { name: "Tahrir" }).waitFor({ state: "visible" });
    expect(await rowOf(EDITED).getByText("Arxivlangan").count()).toBe(0);
  });

  it("refuses a service named only in Russian and sends nothing", async () => {
    const posts = () => catalogRequests.filter((r) => r.startsWith("POST ")).length;
    const before = posts();
    await page.getByRole("button", { name: "Qo‘shish" }).click();
    await panel().getByPlaceholder("Русский").fill("Только по-русски");
    await panel().getByRole("spinbutton", { name: "Narxi (UZS)" }).fill("0");
    await panel().getByRole("button", { name: "Saqlash" }).click();
    await panel().getByText("O‘zbekcha (lotin) majburiy").waitFor({ state: "visible" });
    await toast("error", "Majburiy maydonlar to‘ldirilmagan").waitFor({ state: "visible" });
    expect(posts()).toBe(before);
    await panel().getByRole("button", { name: "Bekor qilish" }).click();
    await panel().waitFor({ state: "detached" });

    expect(problems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
  });
});
