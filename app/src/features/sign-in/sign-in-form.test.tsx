import { act, fireEvent, render, screen } from "@testing-library/react";
import { StrictMode } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SignInForm } from "./sign-in-form";

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));
const auth = vi.hoisted(() => ({ signInWithPassword: vi.fn(), signInWithOAuth: vi.fn() }));
vi.mock("../../lib/supabase", () => ({ supabase: { auth } }));

function renderAt(path: string) {
  const router = createMemoryRouter(
    [
      { path: "/login", element: <SignInForm /> },
      { path: "/dashboard", element: <p>dashboard</p> },
    ],
    { initialEntries: [path] },
  );
  render(
    <StrictMode>
      <RouterProvider router={router} />
    </StrictMode>,
  );
  return router;
}

const submit = () => screen.getByRole<HTMLButtonElement>("button", { name: "Kirish" });
const google = () => screen.getByRole<HTMLButtonElement>("button", { name: /Google bilan davom etish/ });

function fillAndSubmit() {
  fireEvent.change(screen.getByLabelText("Elektron pochta"), { target: { value: "doctor@klinika.uz" } });
  fireEvent.change(screen.getByLabelText("Parol"), { target: { value: "parol-123" } });
  fireEvent.submit(submit().closest("form") as HTMLFormElement);
}

beforeEach(() => {
  vi.mocked(toast.error).mockClear();
  auth.signInWithPassword.mockReset();
  auth.signInWithOAuth.mockReset();
});

afterEach(() => {
  delete window.__TULPOR_HOST__;
});

describe("sign-in form", () => {
  it("disables both buttons while signing in, then shows the service's message and stays", async () => {
    let answer: (value: unknown) => void = () => undefined;
    auth.signInWithPassword.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const router = renderAt("/login");
    fillAndSubmit();
    expect(auth.signInWithPassword).toHaveBeenCalledWith({ email: "doctor@klinika.uz", password: "parol-123" });
    expect(submit().disabled).toBe(true);
    expect(google().disabled).toBe(true);

    await act(async () => {
      answer({ data: { session: null, user: null }, error: { message: "Invalid login credentials" } });
      await Promise.resolve();
    });
    expect(toast.error).toHaveBeenCalledWith("Invalid login credentials");
    expect(submit().disabled).toBe(false);
    expect(router.state.location.pathname).toBe("/login");
  });

  it("goes to /dashboard after a successful sign-in", async () => {
    auth.signInWithPassword.mockResolvedValue({ data: { session: {}, user: {} }, error: null });
    const router = renderAt("/login");
    fillAndSubmit();
    await screen.findByText("dashboard");
    expect(router.state.location.pathname).toBe("/dashboard");
    expect(toast.error).not.toHaveBeenCalled();
  });

  it("?signup=google starts Google sign-in once, back to this page's dashboard", async () => {
    auth.signInWithOAuth.mockReturnValue(new Promise(() => undefined));
    renderAt("/login?signup=google");
    await act(async () => {
      await Promise.resolve();
    });
    expect(auth.signInWithOAuth).toHaveBeenCalledOnce();
    expect(auth.signInWithOAuth).toHaveBeenCalledWith({
      provider: "google",
      options: {
        redirectTo: `${window.location.origin}/dashboard`,
        queryParams: { access_type: "offline", prompt: "select_account" },
      },
    });
    expect(google().querySelector('[data-testid="spinner"]')).not.toBeNull();
  });

  it.each([
    { name: "the host opens the consent page: the spinner stays", url: "https://consent.example/", opens: true, toast: null },
    { name: "no URL", url: null, opens: true, toast: "Google kirishni boshlab bo‘lmadi" },
    { name: "the browser does not open", url: "https://consent.example/", opens: false, toast: "Brauzer ochilmadi" },
  ])("desktop: $name", async ({ url, opens, toast: shown }) => {
    const invoke = vi.fn(() => (opens ? Promise.resolve(null) : Promise.reject(new Error("no browser"))));
    window.__TULPOR_HOST__ = { invoke, listen: () => () => undefined };
    auth.signInWithOAuth.mockResolvedValue({ data: { provider: "google", url }, error: null });
    renderAt("/login");
    await act(async () => {
      fireEvent.click(google());
      await new Promise((resolve) => setTimeout(resolve, 0));
    });
    if (url) expect(invoke).toHaveBeenCalledWith("opener.open_url", { url });
    if (shown === null) {
      expect(toast.error).not.toHaveBeenCalled();
      expect(google().disabled).toBe(true);
    } else {
      expect(toast.error).toHaveBeenCalledWith(shown);
      expect(google().disabled).toBe(false);
    }
  });
});
