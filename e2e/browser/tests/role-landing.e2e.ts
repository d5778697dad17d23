import type { Browser, Page, Response } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { launchBrowser, openPage } from "../fixtures/browser";
import { artifactPath } from "../fixtures/paths";
import { sideMenu, signInWithPassword } from "../fixtures/sign-in";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
});

/** Each base role's home ("/" leads there): a page it can use, never an empty one. */
const HOME: Readonly<Record<string, string>> = {
  clinic_owner: "/dashboard",
  clinic_admin: "/dashboard",
  doctor: "/doctor",
  receptionist: "/reception",
  cashier: "/cashier",
  nurse: "/nurse",
  pharmacist: "/pharmacy",
  lab_technician: "/lab",
  radiologist: "/diagnostics",
  staff: "/queue",
};

/** Signing in opens the dashboard; holders of its key stay there, the others go home. */
const DASHBOARD_ROLES = new Set(["clinic_owner", "clinic_admin", "doctor", "cashier"]);
const landingOf = (role: string) => (DASHBOARD_ROLES.has(role) ? "/dashboard" : (HOME[role] ?? "?"));

/** The page area's first heading, once it shows, and the page area's text. */
async function pageContent(page: Page): Promise<{ heading: string; text: string }> {
  const main = page.getByRole("main");
  const heading = main.getByRole("heading", { level: 1 }).first();
  await heading.waitFor({ state: "visible" });
  return { heading: (await heading.textContent())?.trim() ?? "", text: (await main.innerText()).trim() };
}

/** Collects the server's refusals (401/403) of the interface's reads and actions while it runs. */
function watchRefusals(page: Page): { refusals: string[]; stop: () => void } {
  const refusals: string[] = [];
  const onResponse = (response: Response) => {
    const url = new URL(response.url());
    if ((response.status() === 401 || response.status() === 403) && /^\/(api|rest|storage)\//.test(url.pathname)) {
      refusals.push(`${response.status()} ${response.request().method()} ${url.pathname}${url.search}`);
    }
  };
  page.on("response", onResponse);
  return { refusals, stop: () => page.off("response", onResponse) };
}

describe("every demo role signs in to a page inside the frame", () => {
  it("covers every base role of the demo clinic", () => {
    expect([...new Set(demoAccounts().map((account) => account.role))].sort()).toEqual(Object.keys(HOME).sort());
  });

  for (const role of Object.keys(HOME)) {
    it(`${role}: lands on ${landingOf(role)} with content, every menu entry opens without a refusal, "/" leads to ${HOME[role] ?? "?"}`, async () => {
      const account = demoAccounts().find((entry) => entry.role === role);
      if (!account) throw new Error(`the demo clinic has no ${role} account`);
      const { page, problems } = await openPage(browser, serverUrl());
      const watch = watchRefusals(page);

      await signInWithPassword(page, account.email, account.password);
      await page.waitForURL((url) => url.pathname === landingOf(role));
      await page.getByTestId("sidebar").waitFor({ state: "visible" });
      const landing = await pageContent(page);
      expect(landing.heading, "the landing page has a title").not.toBe("");
      expect(landing.text.length, "the landing page is not blank").toBeGreaterThan(landing.heading.length);
      await page.screenshot({ path: artifactPath(`landing-${role}.png`) });

      const menu = (await sideMenu(page)).flatMap(([, paths]) => paths);
      expect(menu, "the landing page is one of the role's menu entries").toContain(landingOf(role));
      expect(menu, "the home page is one of the role's menu entries").toContain(HOME[role]);
      for (const path of menu) {
        await page.getByTestId("sidebar").locator(`a[href="${path}"]`).click();
        await page.waitForURL((url) => url.pathname === path || url.pathname.startsWith(`${path}/`));
        const opened = await pageContent(page);
        expect(opened.heading, `${path} has a title`).not.toBe("");
        // Let the page's first reads answer before judging them.
        await page.waitForLoadState("networkidle");
        expect(await page.locator('[data-sonner-toast][data-type="error"]').count(), `${path}: no error toast`).toBe(0);
        expect(new URL(page.url()).pathname.startsWith(path), `${path} was not left for another page`).toBe(true);
      }
      await page.goto("/");
      await page.waitForURL((url) => url.pathname === HOME[role]);
      expect((await pageContent(page)).heading, "the home page has a title").not.toBe("");
      watch.stop();
      expect(watch.refusals, "the server refused none of the pages' reads").toEqual([]);
      expect(problems.pageErrors).toEqual([]);
      await page.context().close();
    });
  }
});
