import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { apiSessionOf, type ApiCall } from "../fixtures/api-session";
import { launchBrowser, openPage } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

let browser: Browser;
let api: ApiCall;
const suffix = Date.now().toString(36);
/** Long enough to overflow a called-ticket card on any display size. */
const LONG_NAME = `Abdurahmonova-Xudoyberdiyeva-Sultonmurodova ${suffix}`;

async function walkIn(lastName: string): Promise<string> {
  const doctors = await api<{ id: string }[]>("/api/v1/doctors");
  const doctor = doctors[0];
  if (!doctor) throw new Error("the demo clinic has no doctor");
  const result = await api<{ queue_id: string | null }>("/api/v1/reception/checkout", {
    method: "POST",
    body: {
      patient: { first_name: "Gulnora", last_name: lastName },
      doctor_id: doctor.id,
      items: [],
      payment_method: "cash",
      paid_amount_uzs: 0,
      debt_uzs: 0,
      add_to_queue: true,
    },
  });
  if (!result.queue_id) throw new Error("the checkout put nobody in the queue");
  return result.queue_id;
}

beforeAll(async () => {
  browser = await launchBrowser();
  api = await apiSessionOf("receptionist");
  const called = await walkIn(LONG_NAME);
  await api(`/api/v1/queues/${called}/call`, { method: "PATCH" });
  await walkIn(`Karimova ${suffix}`);
  await walkIn(`Yusupova ${suffix}`);
});
afterAll(async () => {
  await browser.close();
});

/** How each ticket code and each name line lies on the screen. */
function layout(page: Page) {
  return page.evaluate(() => {
    const lineCount = (element: HTMLElement) => {
      const style = getComputedStyle(element);
      const lineHeight = parseFloat(style.lineHeight) || parseFloat(style.fontSize) * 1.2;
      return Math.round(element.getBoundingClientRect().height / lineHeight);
    };
    const codes = Array.from(document.querySelectorAll<HTMLElement>("[data-kiosk-code]"), (code) => ({
      text: code.textContent,
      lines: lineCount(code),
      // A code wider than its card would be cut off at the card's edge.
      fits: code.scrollWidth <= (code.parentElement?.clientWidth ?? 0),
    }));
    const names = Array.from(document.querySelectorAll<HTMLElement>("[data-kiosk-line]"), (line) => ({
      text: line.textContent,
      lines: lineCount(line),
      cut: line.scrollWidth > line.clientWidth,
      ellipsis: getComputedStyle(line).textOverflow === "ellipsis",
    }));
    return { codes, names };
  });
}

describe("the waiting-room display", () => {
  it.each([
    { size: "narrow", width: 1024, height: 600 },
    { size: "normal", width: 1920, height: 1080 },
  ])("on a $size display ($width×$height) keeps every code whole and every name on one line", async ({ size, width, height }) => {
    const { page, problems } = await openPage(browser, serverUrl());
    const receptionist = accountOf(demoAccounts(), "receptionist");
    await signInWithPassword(page, receptionist.email, receptionist.password);
    await page.waitForURL((url) => url.pathname === "/reception");
    await page.setViewportSize({ width, height });
    await page.goto("/kiosk");
    await page.getByTestId("kiosk-called").filter({ hasText: suffix }).first().waitFor();
    await page.getByTestId("kiosk-waiting").nth(1).waitFor();
    await page.screenshot({ path: artifactPath(`kiosk-${size}.png`) });

    const { codes, names } = await layout(page);
    expect(codes.length).toBeGreaterThanOrEqual(3);
    for (const code of codes) expect(code, `ticket ${code.text}`).toMatchObject({ lines: 1, fits: true });
    for (const name of names) expect(name, `line ${name.text}`).toMatchObject({ lines: 1, ellipsis: true });
    // The long name is cut with an ellipsis, not wrapped.
    expect(names.find((name) => name.text.includes(LONG_NAME))).toMatchObject({ lines: 1, cut: true });
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});
