import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { PatientLoginView } from "./patient-login-view";
import { PATIENT_SESSION_KEY, type MagicTokenResult } from "./patient-session";

const RESULT: MagicTokenResult = {
  patient_id: "0a1b2c3d-4e5f-6789-abcd-ef0123456789",
  clinic_id: "99887766-5544-3322-1100-aabbccddeeff",
  patient_login_id: "pl-1",
};

function pending() {
  let settle: { resolve: (value: MagicTokenResult) => void; reject: (error: Error) => void } = {
    resolve: () => undefined,
    reject: () => undefined,
  };
  const consume = vi.fn(
    () =>
      new Promise<MagicTokenResult>((resolve, reject) => {
        settle = { resolve, reject };
      }),
  );
  return { consume, settle: () => settle };
}

afterEach(() => {
  localStorage.clear();
});

describe("patient magic-link page", () => {
  it.each([null, ""])("without a token (%j) it shows 'Token topilmadi' and sends nothing", (token) => {
    const { consume } = pending();
    render(<PatientLoginView token={token} consume={consume} />);
    expect(screen.getByRole("heading").textContent).toBe("Kirish amalga oshmadi");
    expect(screen.getByRole("alert").textContent).toBe("Token topilmadi");
    expect(consume).not.toHaveBeenCalled();
  });

  it("checks the token, keeps the session and shows the short identifiers", async () => {
    const { consume, settle } = pending();
    render(<PatientLoginView token="tok-1" consume={consume} />);
    expect(screen.getByRole("heading").textContent).toBe("Tekshirilmoqda…");
    expect(consume).toHaveBeenCalledWith("tok-1");

    await act(async () => {
      settle().resolve(RESULT);
      await Promise.resolve();
    });
    expect(screen.getByRole("heading").textContent).toBe("Muvaffaqiyatli kirildi");
    expect(screen.getByText("0a1b2c3d…")).toBeDefined();
    expect(screen.getByText("99887766…")).toBeDefined();
    const stored = JSON.parse(localStorage.getItem(PATIENT_SESSION_KEY) ?? "null") as Record<string, string>;
    expect(stored).toMatchObject({ patient_id: RESULT.patient_id, clinic_id: RESULT.clinic_id });
    expect(Object.keys(stored).sort()).toEqual(["clinic_id", "logged_in_at", "patient_id"]);
    expect(new Date(stored.logged_in_at ?? "").toISOString()).toBe(stored.logged_in_at);
  });

  it.each([
    ["Token muddati o'tgan", "Token muddati o'tgan"],
    ["", "Token noto'g'ri"],
  ])("a refused token (%j) shows %j", async (message, shown) => {
    const { consume, settle } = pending();
    render(<PatientLoginView token="tok-2" consume={consume} />);
    await act(async () => {
      settle().reject(new Error(message));
      await Promise.resolve();
    });
    expect(screen.getByRole("heading").textContent).toBe("Kirish amalga oshmadi");
    expect(screen.getByRole("alert").textContent).toBe(shown);
    expect(localStorage.getItem(PATIENT_SESSION_KEY)).toBeNull();
  });

  it("drops a result that arrives after the page was left", async () => {
    const { consume, settle } = pending();
    const view = render(<PatientLoginView token="tok-3" consume={consume} />);
    view.unmount();
    await act(async () => {
      settle().resolve(RESULT);
      await Promise.resolve();
    });
    expect(localStorage.getItem(PATIENT_SESSION_KEY)).toBeNull();
  });
});
