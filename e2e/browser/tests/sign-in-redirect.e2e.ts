import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { serverUrl } from "../fixtures/clinic";
import { launchBrowser, openPage } from "../fixtures/browser";
import { artifactPath } from "../fixtures/paths";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
});

describe("a signed-out visitor", () => {
  it("opening /reception lands on the sign-in page, cleanly", async () => {
    const { page, problems } = await openPage(browser, serverUrl());
    const response = await page.goto("/reception");
    expect(response?.status()).toBe(200);

    await page.waitForURL((url) => url.pathname === "/login", { timeout: 60_000 });
    const signIn = page.getByTestId("login-page");
    await signIn.waitFor({ state: "visible", timeout: 60_000 });
    expect(await signIn.getByRole("heading", { level: 1 }).textContent()).toBe("Kirish");
    expect(await page.title()).toBe("Tulpor — Klinika boshqaruvi");

    // The server marks the page it serves so that the interface talks to that same server.
    expect(await page.locator('meta[name="tulpor-api"]').getAttribute("content")).toBe("same-origin");

    await page.screenshot({ path: artifactPath("sign-in-redirect.png"), fullPage: true });

    expect(problems.consoleErrors).toEqual([]);
    expect(problems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
    await page.context().close();
  });
});
