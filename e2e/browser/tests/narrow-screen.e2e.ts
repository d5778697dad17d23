import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { launchBrowser, openPage } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
});

describe("on a narrow screen", () => {
  it("the menu is a drawer and the bottom bar has the five fixed entries", async () => {
    const { page, problems } = await openPage(browser, serverUrl());
    await page.setViewportSize({ width: 390, height: 844 });
    const receptionist = accountOf(demoAccounts(), "receptionist");
    await signInWithPassword(page, receptionist.email, receptionist.password);
    await page.waitForURL((url) => url.pathname === "/reception");

    const bottomBar = page.getByRole("navigation", { name: "Pastki menyu" });
    await bottomBar.waitFor({ state: "visible" });
    const entries = await bottomBar.getByRole("link").evaluateAll((links) =>
      links.map((link) => [link.textContent, new URL((link as HTMLAnchorElement).href).pathname, link.getAttribute("aria-current")]),
    );
    expect(entries).toEqual([
      ["Asosiy", "/dashboard", null],
      ["Navbat", "/queue", null],
      ["Qabul", "/reception", "page"],
      ["Kassa", "/cashier", null],
      ["Boshqa", "/settings", null],
    ]);

    // The drawer is off-screen until the header's menu button opens it.
    const sidebar = page.getByTestId("sidebar");
    expect((await sidebar.boundingBox())?.x ?? 0).toBeLessThan(0);
    await page.getByRole("button", { name: "Menyuni ochish" }).click();
    await page.getByRole("button", { name: "Menyuni yopish" }).waitFor({ state: "visible" });
    await page.screenshot({ path: artifactPath("narrow-drawer.png") });
    await sidebar.getByRole("link", { name: "Navbat so‘rovlari" }).click();
    await page.waitForURL((url) => url.pathname === "/appointment-requests");
    await page.getByRole("button", { name: "Menyuni yopish" }).waitFor({ state: "detached" });

    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});
