import type { Browser, Page, Response } from "playwright-core";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { launchBrowser, openPage, type PageProblems } from "../fixtures/browser";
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

const SESSION_ENDED = "Sessiya tugadi. Iltimos, qaytadan kiring.";
const onPath = (path: string) => (url: URL) => url.pathname === path;
const pathOf = (response: Response) => new URL(response.url()).pathname;
const isApi = (response: Response) => pathOf(response).startsWith("/api/v1/");
const isRenewal = (response: Response) => response.url().includes("/auth/v1/token?grant_type=refresh_token");

/** One desk: a browser context of its own, signed in as the receptionist, on /reception. */
interface Desk {
  page: Page;
  problems: PageProblems;
  /** Every answer the page received from the clinic API and the sign-in service, in order. */
  answers: Response[];
}

const opened: Page[] = [];
afterEach(async () => {
  for (const page of opened.splice(0)) await page.context().close();
});

async function openDesk(role = "receptionist"): Promise<Desk> {
  const { page, problems } = await openPage(browser, serverUrl());
  opened.push(page);
  const answers: Response[] = [];
  page.on("response", (response) => answers.push(response));
  const account = accountOf(demoAccounts(), role);
  await signInWithPassword(page, account.email, account.password);
  await page.waitForURL(onPath("/reception"));
  await page.getByTestId("sidebar").waitFor({ state: "visible" });
  return { page, problems, answers };
}

const isQueueRead = (response: Response) => pathOf(response).startsWith("/api/v1/queues");

/** Opens the queue from the side menu: a page the desk has not read yet, so it asks the API. */
async function openQueueFromMenu(desk: Desk): Promise<Response> {
  const answer = desk.page.waitForResponse(isQueueRead);
  await desk.page.getByTestId("sidebar").locator('a[href="/queue"]').click();
  return answer;
}

/**
 * Sends the desk's next request into a session that has ended: the queue opened from the menu,
 * unless one of the desk's own polls gets there first and the page has already left for sign-in
 * (then the click finds no menu, which is the expected outcome too).
 */
async function openQueueIntoEndedSession(desk: Desk): Promise<void> {
  const left = desk.page.waitForURL(onPath("/login")).then(
    () => "left",
    () => "closed",
  );
  const clicked = desk.page
    .getByTestId("sidebar")
    .locator('a[href="/queue"]')
    .click()
    .then(
      () => "clicked",
      () => "left",
    );
  await Promise.race([left, clicked]);
}

/** The stored session of the page, changed by `edit`, as the page's next read will find it. */
function editStoredSession(page: Page, edit: { access_token?: string; refresh_token?: string }): Promise<void> {
  return page.evaluate((fields) => {
    const stored = JSON.parse(localStorage.getItem("tulpor.auth") ?? "null") as Record<string, unknown> | null;
    if (!stored) throw new Error("no stored session");
    localStorage.setItem("tulpor.auth", JSON.stringify({ ...stored, ...fields }));
  }, edit);
}

const storedAccessToken = (page: Page) =>
  page.evaluate(() => (JSON.parse(localStorage.getItem("tulpor.auth") ?? "null") as { access_token?: string } | null)?.access_token ?? null);

const errorToasts = (page: Page) => page.locator('[data-sonner-toast][data-type="error"]');

/** The desk went to the sign-in page with exactly one notice that its session ended. */
async function expectSentToSignIn(desk: Desk): Promise<void> {
  await desk.page.waitForURL(onPath("/login"));
  await desk.page.getByTestId("login-page").waitFor({ state: "visible" });
  const toast = errorToasts(desk.page);
  await toast.first().waitFor({ state: "visible" });
  expect(await toast.count()).toBe(1);
  expect(await toast.textContent()).toContain(SESSION_ENDED);
  // One renewal however many requests were refused at once.
  expect(desk.answers.filter(isRenewal)).toHaveLength(1);
  expect(desk.answers.filter((answer) => isApi(answer) && answer.status() === 401).length).toBeGreaterThan(0);
  expect(desk.problems.pageErrors).toEqual([]);
}

describe("two desks signed in to one account", () => {
  it("signing out on one desk leaves the other working on its page", async () => {
    const first = await openDesk();
    const second = await openDesk();

    await first.page.getByRole("banner").getByRole("button", { name: accountOf(demoAccounts(), "receptionist").email }).click();
    await first.page.getByRole("menuitem", { name: "Chiqish" }).click();
    await first.page.waitForURL(onPath("/login"));
    expect(await errorToasts(first.page).count()).toBe(0);

    const answer = await openQueueFromMenu(second);
    expect(answer.status()).toBe(200);
    await second.page.waitForURL(onPath("/queue"));
    await second.page.getByTestId("sidebar").waitFor({ state: "visible" });
    await second.page.screenshot({ path: artifactPath("sessions-other-desk-after-sign-out.png") });
    expect(second.answers.filter((response) => isApi(response) && response.status() === 401)).toEqual([]);
    expect(await errorToasts(second.page).count()).toBe(0);
    expect(second.problems.pageErrors).toEqual([]);
  });

  it("a session ended everywhere from the other desk sends this desk to sign-in at its next request", async () => {
    const first = await openDesk();
    const second = await openDesk();

    // The first desk ends every session of the account at the sign-in service.
    const status = await first.page.evaluate(async () => {
      const stored = JSON.parse(localStorage.getItem("tulpor.auth") ?? "null") as { access_token: string };
      const answer = await fetch("/auth/v1/logout?scope=global", { method: "POST", headers: { Authorization: `Bearer ${stored.access_token}` } });
      return answer.status;
    });
    expect(status).toBe(204);

    await openQueueIntoEndedSession(second);
    await expectSentToSignIn(second);
    await second.page.screenshot({ path: artifactPath("sessions-ended-elsewhere.png") });
    expect(await second.page.evaluate(() => localStorage.getItem("tulpor.auth"))).toBeNull();
  });
});

describe("a desk whose stored token stops being accepted", () => {
  it("a spoilt access token is renewed once and the desk stays on its page", async () => {
    const desk = await openDesk();
    await editStoredSession(desk.page, { access_token: "not-a-token" });

    const served = desk.page.waitForResponse((response) => isQueueRead(response) && response.status() === 200);
    await openQueueFromMenu(desk);
    await served;
    await desk.page.waitForURL(onPath("/queue"));
    expect(desk.answers.filter(isRenewal)).toHaveLength(1);
    expect(desk.answers.find(isRenewal)?.status()).toBe(200);
    const token = await storedAccessToken(desk.page);
    expect(token).not.toBe("not-a-token");
    expect(token?.split(".")).toHaveLength(3);
    expect(await errorToasts(desk.page).count()).toBe(0);
    expect(new URL(desk.page.url()).pathname).toBe("/queue");
  });

  it("spoilt access and renewal tokens send the desk to sign-in with the notice", async () => {
    const desk = await openDesk();
    await editStoredSession(desk.page, { access_token: "not-a-token", refresh_token: "not-a-refresh-token" });

    await openQueueIntoEndedSession(desk);
    await expectSentToSignIn(desk);
  });
});
