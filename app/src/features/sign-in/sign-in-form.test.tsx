import { createClient, type SignInWithPasswordCredentials } from "@supabase/supabase-js";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SignInForm } from "./sign-in-form";

vi.mock("sonner", () => ({ toast: { error: vi.fn() } }));
const auth = vi.hoisted(() => ({ signInWithPassword: vi.fn(), signInWithOAuth: vi.fn() }));
vi.mock("../../lib/supabase", () => ({ supabase: { auth } }));

/** The service's settings as the page reads them; "pending" never answers, "down" fails to connect. */
type SettingsAnswer = { google: boolean } | { status: number } | "pending" | "down";

const settingsFetch = vi.fn<(url: string) => Promise<Response>>();

function serviceSettings(answer: SettingsAnswer) {
  settingsFetch.mockImplementation((url: string) => {
    if (!url.endsWith("/auth/v1/settings")) return Promise.reject(new Error(`unexpected fetch of ${url}`));
    if (answer === "pending") return new Promise(() => undefined);
    if (answer === "down") return Promise.reject(new TypeError("Failed to fetch"));
    if ("status" in answer) return Promise.resolve(new Response("{}", { status: answer.status }));
    return Promise.resolve(Response.json({ external: { email: true, phone: false, google: answer.google }, disable_signup: false }));
  });
}

/** Lets the settings answer reach the page. */
const settingsRead = () =>
  act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });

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
  vi.stubGlobal("fetch", settingsFetch);
  serviceSettings({ google: true });
  vi.mocked(toast.error).mockClear();
  auth.signInWithPassword.mockReset();
  auth.signInWithOAuth.mockReset();
});

afterEach(() => {
  delete window.__TULPOR_HOST__;
  vi.unstubAllGlobals();
});

describe("sign-in form", () => {
  it("disables both buttons while signing in, then shows the service's message and stays", async () => {
    let answer: (value: unknown) => void = () => undefined;
    auth.signInWithPassword.mockReturnValue(new Promise((resolve) => (answer = resolve)));
    const router = renderAt("/login");
    await settingsRead();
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
    await settingsRead();
    expect(auth.signInWithOAuth).toHaveBeenCalledOnce();
    expect(auth.signInWithOAuth).toHaveBeenCalledWith({
      provider: "google",
      options: {
        redirectTo: `${window.location.origin}/dashboard`,
        queryParams: { access_type: "offline", prompt: "select_account", lang: "uz-Latn" },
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
    await settingsRead();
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

  it.each<{ name: string; answer: SettingsAnswer; shown: boolean }>([
    { name: "the service reports Google on", answer: { google: true }, shown: true },
    { name: "the service reports Google off", answer: { google: false }, shown: false },
    { name: "the settings are still loading", answer: "pending", shown: false },
    { name: "the settings answer fails", answer: { status: 500 }, shown: false },
    { name: "the service cannot be reached", answer: "down", shown: false },
  ])("Google and the divider are offered only when $name says so", async ({ answer, shown }) => {
    serviceSettings(answer);
    renderAt("/login");
    await settingsRead();
    expect(settingsFetch).toHaveBeenCalled();
    expect(screen.queryByRole("button", { name: /Google bilan davom etish/ }) !== null).toBe(shown);
    expect(screen.queryByText("yoki") !== null).toBe(shown);
    // E-mail and password sign-in stays either way.
    expect(submit().disabled).toBe(false);
  });

  it.each<SettingsAnswer>([{ google: false }, "pending", "down"])("?signup=google does not start Google while it is not on (%o)", async (answer) => {
    serviceSettings(answer);
    renderAt("/login?signup=google");
    await settingsRead();
    expect(auth.signInWithOAuth).not.toHaveBeenCalled();
    expect(submit().disabled).toBe(false);
  });

  it("a throttled sign-in shows the service's own message", async () => {
    const message = "Juda ko‘p urinish. 30 soniyadan keyin qayta urinib ko‘ring.";
    const tokenFetch = vi.fn((url: string) => {
      if (url.endsWith("/auth/v1/settings")) return Promise.resolve(Response.json({ external: { google: false } }));
      return Promise.resolve(
        Response.json({ code: 429, error_code: "over_request_rate_limit", msg: message }, { status: 429, headers: { "Retry-After": "30" } }),
      );
    });
    vi.stubGlobal("fetch", tokenFetch);
    // The real authentication client reads the answer; only its transport is stubbed.
    const real = createClient("http://auth.test", "publishable-key-for-tests", {
      auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
      global: { fetch: tokenFetch as unknown as typeof fetch },
    });
    auth.signInWithPassword.mockImplementation((credentials: SignInWithPasswordCredentials) => real.auth.signInWithPassword(credentials));
    const router = renderAt("/login");
    fillAndSubmit();
    await waitFor(() => expect(toast.error).toHaveBeenCalledWith(message));
    expect(tokenFetch.mock.calls.some(([url]) => url.includes("/auth/v1/token?grant_type=password"))).toBe(true);
    expect(router.state.location.pathname).toBe("/login");
    await waitFor(() => expect(submit().disabled).toBe(false));
  });
});
