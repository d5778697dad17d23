import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { launchBrowser, openPage, type PageProblems } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { artifactPath } from "../fixtures/paths";
import { sideMenu, signInWithPassword } from "../fixtures/sign-in";

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser.close();
});

const onPath = (path: string) => (url: URL) => url.pathname === path;

describe("signing in with e-mail and password", () => {
  it("a receptionist lands on /reception", async () => {
    const { page, problems } = await openPage(browser, serverUrl());
    const receptionist = accountOf(demoAccounts(), "receptionist");
    await signInWithPassword(page, receptionist.email, receptionist.password);

    // Sign-in goes to /dashboard, which sends a role without "analytics.view_self" home.
    await page.waitForURL(onPath("/reception"));
    await expect(page.getByTestId("sidebar-footer").textContent()).resolves.toContain("Onlayn · Qabulxona");
    expect(problems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
    await page.context().close();
  });

  it("a wrong password shows the service's message in an error toast and stays", async () => {
    const { page, problems } = await openPage(browser, serverUrl());
    const cashier = accountOf(demoAccounts(), "cashier");
    await page.goto("/login");
    await page.getByTestId("login-page").waitFor({ state: "visible" });
    await page.screenshot({ path: artifactPath("login.png"), fullPage: true });

    await signInWithPassword(page, cashier.email, `${cashier.password}-wrong`);
    const toast = page.locator('[data-sonner-toast][data-type="error"]');
    await toast.waitFor({ state: "visible" });
    expect(await toast.textContent()).toContain("Email yoki parol noto‘g‘ri");
    expect(new URL(page.url()).pathname).toBe("/login");
    const submit = page.getByTestId("login-page").getByRole("button", { name: "Kirish", exact: true });
    expect(await submit.isEnabled()).toBe(true);
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});

describe("Google sign-in while the service reports it off", () => {
  it("is not offered, and ?signup=google starts nothing", async () => {
    const { page, problems } = await openPage(browser, serverUrl());
    const settings = page.waitForResponse((response) => new URL(response.url()).pathname === "/auth/v1/settings");
    await page.goto("/login?signup=google");
    const answer = await settings;
    expect(((await answer.json()) as { external?: { google?: unknown } }).external?.google).toBe(false);

    const card = page.getByTestId("login-page");
    // The form stands once the settings are in; only e-mail and password are offered.
    await card.getByRole("button", { name: "Kirish", exact: true }).waitFor({ state: "visible" });
    expect(await card.getByRole("button", { name: /Google/ }).count()).toBe(0);
    expect(await card.getByText("yoki", { exact: true }).count()).toBe(0);
    expect(new URL(page.url()).pathname).toBe("/login");
    expect(await page.locator("[data-sonner-toast]").count()).toBe(0);
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});

describe("a signed-in doctor", () => {
  let page: Page;
  let problems: PageProblems;

  beforeAll(async () => {
    ({ page, problems } = await openPage(browser, serverUrl()));
    const doctor = accountOf(demoAccounts(), "doctor");
    await signInWithPassword(page, doctor.email, doctor.password);
    await page.waitForURL(onPath("/dashboard"));
    await page.getByTestId("sidebar").waitFor({ state: "visible" });
  });
  afterAll(async () => {
    await page.context().close();
  });

  it("sees exactly the doctor's groups and items in the side menu", async () => {
    expect(await sideMenu(page)).toEqual([
      ["main", ["/dashboard", "/queue", "/appointment-requests"]],
      ["clinical", ["/doctor", "/diagnostics", "/lab", "/lab-workstation", "/inpatient", "/dental"]],
      ["finance", ["/journal", "/payroll"]],
      ["insights", ["/analytics"]],
    ]);
    await expect(page.getByTestId("sidebar-footer").textContent()).resolves.toContain("Onlayn · Shifokor");
    await page.getByRole("main").getByRole("heading", { level: 1 }).waitFor({ state: "visible" });
    await page.screenshot({ path: artifactPath("doctor-dashboard.png"), fullPage: true });
    expect(problems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
  });

  it("keeps the session over a reload", async () => {
    await page.reload();
    await page.getByTestId("sidebar").waitFor({ state: "visible" });
    expect(new URL(page.url()).pathname).toBe("/dashboard");
    expect((await sideMenu(page)).map(([key]) => key)).toEqual(["main", "clinical", "finance", "insights"]);
  });

  it("signs out from the user menu and returns to /login", async () => {
    const doctor = accountOf(demoAccounts(), "doctor");
    await page.getByRole("button", { name: doctor.email }).click();
    await page.getByRole("menuitem", { name: "Chiqish" }).click();
    await page.waitForURL(onPath("/login"));
    await page.getByTestId("login-page").waitFor({ state: "visible" });
    // The session is gone: a protected page sends back to sign-in.
    await page.goto("/dashboard");
    await page.waitForURL(onPath("/login"));
  });
});
