import type { Session } from "@supabase/supabase-js";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { configure, render, screen, waitFor, within } from "@testing-library/react";
import { BASE_ROLES, canOpenPage, roleDefaultPermissionSet } from "@tulpor/schemas";
import { act } from "react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { describe, expect, it, vi } from "vitest";
import { roleHomePath } from "./role-gate";
import { AuthContext, SIGNED_OUT_STATE, type AuthState } from "../providers/auth-context";
import { routes } from "./routes";

// Every page is a lazy chunk that the first test to open it transforms and loads: on a machine busy
// with other work that takes seconds, so the waits here are generous (they end as soon as the page
// is there).
configure({ asyncUtilTimeout: 15_000 });
vi.setConfig({ testTimeout: 60_000 });

function fakeSession(email: string): Session {
  return { access_token: "token", refresh_token: "refresh", user: { email, app_metadata: {} } } as unknown as Session;
}

function signedIn(role: string, permissions: string[] = [], clinicId: string | null = "clinic-1"): AuthState {
  const session = fakeSession(`${role}@klinika.uz`);
  const held = new Set(permissions);
  return {
    ...SIGNED_OUT_STATE,
    session,
    user: session.user,
    loading: false,
    clinicId,
    role,
    permissions: held,
    can: (...keys) => keys.some((key) => held.has(key)),
  };
}

const SIGNED_OUT: AuthState = { ...SIGNED_OUT_STATE, loading: false };

function renderAt(path: string, auth: AuthState) {
  const router = createMemoryRouter(routes, { initialEntries: [path] });
  const visited: string[] = [];
  router.subscribe((state) => visited.push(state.location.pathname));
  // Pages read the server through the shared cache; requests fail here, which pages show.
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const tree = (state: AuthState) => (
    <QueryClientProvider client={queryClient}>
      <AuthContext.Provider value={state}>
        <RouterProvider router={router} />
      </AuthContext.Provider>
    </QueryClientProvider>
  );
  const view = render(tree(auth));
  const rerenderWith = (next: AuthState) => view.rerender(tree(next));
  return { router, visited, rerenderWith };
}

async function settlesAt(router: ReturnType<typeof createMemoryRouter>, pathname: string) {
  await waitFor(() => expect(router.state.location.pathname).toBe(pathname));
}

describe("roleHomePath", () => {
  it.each([
    ["receptionist", "/reception"],
    ["doctor", "/doctor"],
    ["cashier", "/cashier"],
    ["nurse", "/nurse"],
    ["clinic_owner", "/dashboard"],
    ["clinic_admin", "/dashboard"],
    // Roles without the dashboard's key land on the first page of their menu.
    ["pharmacist", "/pharmacy"],
    ["lab_technician", "/lab"],
    ["radiologist", "/diagnostics"],
    ["staff", "/queue"],
    // No default set of their own: the "staff" set, so the staff's landing.
    ["super_admin", "/queue"],
    ["something_new", "/queue"],
    ["constructor", "/queue"],
    ["", "/queue"],
  ])("%s → %s", (role, path) => {
    expect(roleHomePath(role)).toBe(path);
  });

  it("lands every role, known or not, on a page its own set opens", () => {
    for (const role of [...BASE_ROLES, "super_admin", "something_new"]) {
      const held = roleDefaultPermissionSet(role);
      const home = roleHomePath(role);
      expect(canOpenPage(home, role, (...keys) => keys.some((key) => held.has(key))), `${role} → ${home}`).toBe(true);
    }
  });
});

describe("guards", () => {
  it("shows a full-screen loading text while the session is being read", async () => {
    renderAt("/reception", { ...SIGNED_OUT_STATE, loading: true });
    expect(await screen.findByRole("status")).toHaveProperty("textContent", "Yuklanmoqda…");
  });

  it.each(["/reception", "/", "/settings/trash", "/onboarding"])("sends a signed-out user from %s to /login", async (path) => {
    const { router } = renderAt(path, SIGNED_OUT);
    await settlesAt(router, "/login");
    expect(await screen.findByRole("heading", { name: "Kirish" })).toBeDefined();
    expect(router.state.historyAction).toBe("REPLACE");
  });

  it("sends a user without a clinic to /onboarding, and keeps them there", async () => {
    const noClinic = signedIn("clinic_owner", [], null);
    const first = renderAt("/reception", noClinic);
    await settlesAt(first.router, "/onboarding");
    expect(await screen.findByRole("heading", { name: "Klinikangiz haqida" })).toBeDefined();
    first.router.dispose();

    const second = renderAt("/onboarding", noClinic);
    expect(await screen.findAllByRole("heading", { name: "Klinikangiz haqida" })).not.toHaveLength(0);
    expect(second.visited).toEqual([]);
  });

  it("sends the user to /login at once when the session ends on an open page", async () => {
    const { router, rerenderWith } = renderAt("/reception", signedIn("receptionist"));
    // The page's chunk is the first of this file to load; a loaded machine needs more than a second.
    expect(await screen.findByRole("heading", { name: "Bemor qabul qilish" }, { timeout: 15_000 })).toBeDefined();
    act(() => rerenderWith(SIGNED_OUT));
    await settlesAt(router, "/login");
  });
});

describe("role homes and the dashboard permission", () => {
  it.each([
    { role: "receptionist", path: "/", home: "/reception", heading: "Bemor qabul qilish" },
    { role: "receptionist", path: "/dashboard", home: "/reception", heading: "Bemor qabul qilish" },
    { role: "doctor", path: "/", home: "/doctor", heading: "Shifokor oynasi" },
    { role: "nurse", path: "/dashboard", home: "/nurse", heading: "Hamshira posti" },
    { role: "cashier", path: "/", home: "/cashier", heading: "Kassa" },
  ])("$role at $path lands on $home", async ({ role, path, home, heading }) => {
    const { router } = renderAt(path, signedIn(role));
    await settlesAt(router, home);
    // Each home is a page chunk of its own; a loaded machine needs more than a second to load it.
    expect(await screen.findByRole("heading", { name: heading }, { timeout: 15_000 })).toBeDefined();
    expect(router.state.historyAction).toBe("REPLACE");
  });

  it("shows the dashboard to a holder of analytics.view_self", async () => {
    const { router } = renderAt("/dashboard", signedIn("cashier", ["analytics.view_self"]));
    expect(await screen.findByRole("heading", { name: "Boshqaruv paneli" })).toBeDefined();
    expect(router.state.location.pathname).toBe("/dashboard");
  });

  it.each([
    ["pharmacist", "/pharmacy", "Dorixona"],
    ["lab_technician", "/lab", "Laboratoriya"],
    ["radiologist", "/diagnostics", "Diagnostika"],
  ])("sends a %s from /dashboard to %s, a page inside the shell with content", async (role, path, heading) => {
    const held = [...roleDefaultPermissionSet(role)];
    const { router } = renderAt("/dashboard", signedIn(role, held));
    await settlesAt(router, path);
    // The shell (its user menu) and the page's own heading, not an empty page area.
    expect(await screen.findByRole("button", { name: `${role}@klinika.uz` })).toBeDefined();
    expect(await within(screen.getByRole("main")).findByRole("heading", { level: 1, name: heading })).toBeDefined();
  });
});

describe("route table", () => {
  it.each([
    { path: "/nothing", lands: "/dashboard" },
    { path: "/patient/p-1/extra", lands: "/dashboard" },
    { path: "/settings", lands: "/settings/clinic", page: "settings-clinic-page" },
    { path: "/settings/catalog/rooms", lands: "/settings/catalog/rooms", page: "catalog-editor" },
    { path: "/settings/catalog", lands: "/settings/catalog/services", page: "catalog-editor" },
    { path: "/patient/p-1", lands: "/patient/p-1", page: "patient-profile-page" },
    { path: "/payroll/employee/d-7", lands: "/payroll/employee/d-7" },
  ])("$path → $lands", async ({ path, lands, page = "page-placeholder" }) => {
    const { router } = renderAt(path, signedIn("clinic_owner", ["analytics.view_self"]));
    await settlesAt(router, lands);
    // A page's code loads lazily; on a loaded machine that takes more than the default second.
    expect(await screen.findByTestId(page, {}, { timeout: 5_000 })).toBeDefined();
  });

  it.each(["/login", "/kiosk", "/patient-login"])("%s stands outside the shell and needs no session", async (path) => {
    const { router } = renderAt(path, SIGNED_OUT);
    expect(await screen.findByRole("heading", { level: 1 })).toBeDefined();
    expect(router.state.location.pathname).toBe(path);
    expect(screen.queryByRole("banner")).toBeNull();
  });
});

describe("settings frame", () => {
  it.each([
    { role: "doctor", path: "/settings/trash", lands: "/settings/clinic" },
    { role: "receptionist", path: "/settings/data-admin", lands: "/settings/clinic" },
    { role: "clinic_owner", path: "/settings/trash", lands: "/settings/trash" },
    { role: "clinic_admin", path: "/settings/data-admin", lands: "/settings/data-admin" },
    { role: "super_admin", path: "/settings/trash", lands: "/settings/trash" },
  ])("owner check: $role at $path lands on $lands", async ({ role, path, lands }) => {
    const { router } = renderAt(path, signedIn(role));
    await settlesAt(router, lands);
    expect(await screen.findByTestId(lands === "/settings/clinic" ? "settings-clinic-page" : "page-placeholder")).toBeDefined();
  });

  it.each([
    { role: "clinic_owner", danger: true },
    { role: "super_admin", danger: true },
    { role: "doctor", danger: false },
  ])("the danger group is offered to $role: $danger", async ({ role, danger }) => {
    renderAt("/settings/clinic", signedIn(role));
    const nav = await screen.findByRole("navigation", { name: "Sozlamalar" });
    expect(nav.textContent.includes("Xavfli zona")).toBe(danger);
    expect(nav.textContent).toContain("Yo’llanma sheriklari");
  });

  it("emphasises the active link", async () => {
    renderAt("/settings/catalog/payment-methods", signedIn("clinic_owner"));
    const link = await screen.findByRole("link", { name: "To’lov turlari" });
    expect(link.getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("link", { name: "Umumiy" }).getAttribute("aria-current")).toBeNull();
  });
});
