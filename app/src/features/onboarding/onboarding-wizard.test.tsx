import { act, fireEvent, render, screen } from "@testing-library/react";
import { toast } from "sonner";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { OnboardingForm } from "./onboarding-form";
import { OnboardingWizard, type OnboardingActions } from "./onboarding-wizard";

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));

function deferred() {
  let resolve: () => void = () => undefined;
  let reject: (error: Error) => void = () => undefined;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function setUp() {
  const calls: string[] = [];
  const pending: ReturnType<typeof deferred>[] = [];
  const sent: OnboardingForm[] = [];
  const actions: OnboardingActions = {
    createClinic: (form) => {
      calls.push("createClinic");
      sent.push(form);
      const next = deferred();
      pending.push(next);
      return next.promise;
    },
    refreshSession: () => {
      calls.push("refreshSession");
      return Promise.resolve();
    },
    track: (event, properties) => calls.push(`track ${event} ${JSON.stringify(properties)}`),
    done: () => calls.push("done"),
  };
  render(<OnboardingWizard actions={actions} />);
  return { calls, pending, sent };
}

const nameField = () => screen.getByPlaceholderText("Klinika NUR");
const slugField = () => screen.getByPlaceholderText<HTMLInputElement>("klinika-nur");
const forward = () => screen.getByRole<HTMLButtonElement>("button", { name: /Keyingi|Yakunlash/ });

function toLastStep() {
  fireEvent.change(nameField(), { target: { value: "Klinika “Shifo” №1" } });
  fireEvent.click(forward());
  fireEvent.click(screen.getByRole("button", { name: "Keyingi" }));
  fireEvent.click(screen.getByRole("radio", { name: /Stomatologiya/ }));
  fireEvent.click(forward());
  fireEvent.click(forward());
  expect(screen.getByRole("heading", { name: "Brend rangi" })).toBeDefined();
}

beforeEach(() => {
  vi.mocked(toast.error).mockClear();
});

describe("new-clinic wizard", () => {
  it("step 1 moves on only with a name and a slug, and a new name replaces a hand-edited slug", () => {
    setUp();
    expect(screen.getByTestId("onboarding-counter").textContent).toBe("1 / 5");
    expect(forward().disabled).toBe(true);
    expect(screen.getByTestId("patient-address").textContent).toMatch(/\/sizning-klinika$/);

    fireEvent.change(nameField(), { target: { value: "N" } });
    fireEvent.change(slugField(), { target: { value: "nur" } });
    expect(forward().disabled).toBe(true);

    fireEvent.change(nameField(), { target: { value: "Nur Med" } });
    expect(slugField().value).toBe("nur-med");
    fireEvent.change(slugField(), { target: { value: "my-own" } });
    fireEvent.change(nameField(), { target: { value: "Nur Medical" } });
    expect(slugField().value).toBe("nur-medical");
    expect(screen.getByTestId("patient-address").textContent).toMatch(/\/nur-medical$/);
    expect(forward().disabled).toBe(false);

    fireEvent.click(forward());
    expect(screen.getByRole("heading", { name: "Til va vaqt zonasi" })).toBeDefined();
    expect(screen.getByTestId("onboarding-counter").textContent).toBe("2 / 5");
  });

  it("finishing twice quickly sends one request, then refreshes, reports and leaves", async () => {
    const { calls, pending, sent } = setUp();
    toLastStep();
    fireEvent.click(forward());
    fireEvent.click(forward());
    expect(calls).toEqual(["createClinic"]);
    expect(sent[0]).toEqual({
      clinicName: "Klinika “Shifo” №1",
      slug: "klinika-shifo-1",
      country: "UZ",
      timezone: "Asia/Tashkent",
      defaultLocale: "uz-Latn",
      organizationType: "dental",
      staffCountBucket: "1-3",
      primaryColor: "#2563EB",
    });

    await act(async () => {
      pending[0]?.resolve();
      await Promise.resolve();
    });
    expect(calls).toEqual(["createClinic", "refreshSession", 'track onboarding_completed {"org_type":"dental"}', "done"]);
  });

  it("a failure shows the error's message, keeps step 5 and the form, and allows finishing again", async () => {
    const { calls, pending, sent } = setUp();
    toLastStep();
    fireEvent.change(screen.getAllByRole("textbox")[0] as HTMLElement, { target: { value: "#10B981" } });
    fireEvent.click(forward());
    await act(async () => {
      pending[0]?.reject(new Error("Bu slug band"));
      await Promise.resolve();
    });
    expect(toast.error).toHaveBeenCalledWith("Bu slug band");
    expect(screen.getByRole("heading", { name: "Brend rangi" })).toBeDefined();
    expect(screen.getByDisplayValue("#10B981")).toBeDefined();
    expect(forward().disabled).toBe(false);

    fireEvent.click(forward());
    expect(calls).toEqual(["createClinic", "createClinic"]);
    expect(sent[1]).toEqual(sent[0]);
  });
});
