import { describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { openPage } from "../fixtures/browser";
import { expectedCashOfOpenShift } from "../fixtures/shift-steps";
import { accountOf } from "../fixtures/demo-accounts";
import { firstDemoOperator, NBSP, onPath, openDayShift, ownerOnDashboard, toastWith, useBrowser } from "../fixtures/desk-steps";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

const browser = useBrowser();

describe("a cash shift at the reception desk", () => {
  it("opens with an operator's PIN, counts banknotes, needs a reason for the difference, closes and shows in the history", async () => {
    const { page, problems } = await openPage(browser(), serverUrl());
    const receptionist = accountOf(demoAccounts(), "receptionist");
    const demo = firstDemoOperator();
    const { operator } = demo;

    await signInWithPassword(page, receptionist.email, receptionist.password);
    await page.waitForURL(onPath("/reception"));
    const bar = page.getByTestId("shift-bar");
    await bar.getByText("Smena yopiq").waitFor();

    // Open: choose the demo day schedule and operator, type the operator's PIN.
    const openDialog = await openDayShift(page, bar, demo);
    await toastWith(page, "Smena ochildi").waitFor();
    await openDialog.waitFor({ state: "detached" });
    await bar.getByText("Smena ochiq").waitFor();
    expect(await bar.getByTestId("shift-operator").textContent()).toBe(operator);
    await page.screenshot({ path: artifactPath("shift-bar-open.png") });

    // What the drawer should hold, read from the server: nothing, no opening cash was given and
    // the file's clinic has had no shift before.
    const expected = await expectedCashOfOpenShift();
    expect(expected).toBe(0);

    // Close: count 3 × 200 000 and 4 × 1 000 banknotes.
    await bar.getByRole("button", { name: "Smenani yopish" }).click();
    const closeDialog = page.getByRole("dialog", { name: "Smenani yopish" });
    await closeDialog.getByText("Boshlang'ich", { exact: false }).waitFor();
    await closeDialog.getByRole("tab", { name: "Kupura bo'yicha sanash" }).click();
    await closeDialog.getByLabel("200 000", { exact: true }).fill("3");
    await closeDialog.getByLabel("1 000", { exact: true }).fill("4");
    expect(await closeDialog.getByTestId("denomination-total").textContent()).toBe(`604${NBSP}000 so'm`);

    const difference = await closeDialog.getByTestId("cash-difference").textContent();
    expect(difference).not.toContain("mos");
    const closeButton = closeDialog.getByRole("button", { name: "Yopish", exact: true });
    expect(await closeButton.isDisabled()).toBe(true);
    await closeDialog.getByText("Naqd farqi bor — yopish uchun sababini yozing.").waitFor();
    await page.screenshot({ path: artifactPath("shift-close-dialog.png") });

    await closeDialog.getByRole("textbox", { name: "Izoh — farq sababi majburiy" }).fill("Sinov: ortiqcha naqd");
    expect(await closeButton.isDisabled()).toBe(false);
    await closeButton.click();
    await toastWith(page, "Smena yopildi").waitFor();
    await closeDialog.waitFor({ state: "detached" });

    // Right after closing, the shift's Z report opens.
    const report = page.getByRole("dialog", { name: "Z-hisobot (smena yopildi)" });
    await report.getByRole("button", { name: "Yopish" }).click();
    await report.waitFor({ state: "detached" });
    await bar.getByText("Smena yopiq").waitFor();

    await bar.getByRole("button", { name: "Smenalar tarixi" }).click();
    const history = page.getByRole("dialog", { name: "Smenalar tarixi" });
    const row = history.getByRole("row").filter({ hasText: operator }).filter({ hasText: "Yopilgan" });
    await row.first().waitFor();
    const diff = 604_000 - expected;
    const grouped = String(Math.abs(diff)).replace(/\B(?=(\d{3})+(?!\d))/g, NBSP);
    expect(await row.first().textContent()).toContain(`${diff < 0 ? "-" : ""}${grouped} so‘m`);

    expect(problems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
    await page.context().close();
  });
});

describe("shift operators in the settings", () => {
  it("an owner adds an operator with a PIN and sees it listed as active", async () => {
    const { page, problems } = await ownerOnDashboard(browser());
    await page.goto("/settings/shift-operators");
    const pageRoot = page.getByTestId("shift-operators-page");
    await pageRoot.getByRole("heading", { name: "Navbatchilar (PIN bilan)" }).waitFor();

    await pageRoot.getByRole("button", { name: "Navbatchi qo‘shish" }).click();
    const dialog = page.getByRole("dialog", { name: "Yangi navbatchi" });
    await dialog.getByLabel("To‘liq ism").fill("Sinov Operatorov");
    await dialog.getByLabel("Rol").selectOption("receptionist");
    const pinField = dialog.getByLabel("PIN kod (4-8 raqam)");
    await pinField.fill("12ab34567890");
    expect(await pinField.inputValue()).toBe("12345678");
    await dialog.getByRole("button", { name: "Saqlash" }).click();
    await toastWith(page, "Qo‘shildi").waitFor();

    const row = pageRoot.getByRole("row").filter({ hasText: "Sinov Operatorov" });
    await row.waitFor();
    expect(await row.textContent()).toContain("Qabulxona");
    expect(await row.textContent()).toContain("Faol");
    expect(problems.pageErrors).toEqual([]);
    await page.context().close();
  });
});
