import type { Browser } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { serverUrl } from "../fixtures/clinic";
import { launchBrowser, openPage } from "../fixtures/browser";
import { signInWithPassword, storedRole } from "../fixtures/sign-in";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
});

/** Creates an account without a clinic through the sign-in service's sign-up. */
async function signUp(base: string, email: string, password: string): Promise<void> {
  const response = await fetch(`${base}/auth/v1/signup`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email, password }),
  });
  if (!response.ok) throw new Error(`sign-up answered ${response.status}: ${await response.text()}`);
}

describe("a new account without a clinic", () => {
  it("goes through the wizard and lands on the welcome dashboard as the clinic's owner", async () => {
    const base = serverUrl();
    const email = `owner-${Date.now()}@example.uz`;
    const password = "Yangi-klinika-2026";
    await signUp(base, email, password);

    const { page, problems } = await openPage(browser, base);
    await signInWithPassword(page, email, password);
    await page.waitForURL((url) => url.pathname === "/onboarding");

    const wizard = page.getByTestId("onboarding");
    const forward = wizard.getByRole("button", { name: /^(Keyingi|Yakunlash)$/ });
    await wizard.getByPlaceholder("Klinika NUR").fill("Klinika “Shifo” №1");
    expect(await wizard.getByPlaceholder("klinika-nur").inputValue()).toBe("klinika-shifo-1");
    await forward.click();
    await wizard.getByRole("heading", { name: "Til va vaqt zonasi" }).waitFor();
    await forward.click();
    await wizard.getByRole("radio", { name: /Stomatologiya/ }).click();
    await forward.click();
    await wizard.getByRole("radio", { name: "4-10 xodim" }).click();
    await forward.click();
    await wizard.getByRole("heading", { name: "Brend rangi" }).waitFor();
    await wizard.getByRole("button", { name: "Yakunlash" }).click();

    await page.waitForURL((url) => url.pathname === "/dashboard" && url.search === "?welcome=1");
    expect(await storedRole(page)).toBe("clinic_owner");
    await expect(page.getByTestId("sidebar-footer").textContent()).resolves.toContain("Onlayn · Klinika egasi");
    expect(problems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
    await page.context().close();
  });
});
