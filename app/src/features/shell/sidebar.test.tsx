import type { User } from "@supabase/supabase-js";
import { fireEvent, render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, describe, expect, it } from "vitest";
import { SIDEBAR_COLLAPSED_KEY } from "./use-sidebar-collapsed";
import { AppearanceContext, DEFAULT_APPEARANCE } from "../../providers/appearance-context";
import { AuthContext, SIGNED_OUT_STATE } from "../../providers/auth-context";
import { Sidebar } from "./sidebar";

function renderSidebar(role: string, email: string | undefined, path = "/queue", groupOrder: string[] = []) {
  const user = (email === undefined ? null : { email, app_metadata: { role } }) as User | null;
  const router = createMemoryRouter([{ path: "*", element: <Sidebar drawerOpen={false} onCloseDrawer={() => undefined} /> }], {
    initialEntries: [path],
  });
  return render(
    <AppearanceContext.Provider value={{ settings: { ...DEFAULT_APPEARANCE, sidebarGroupOrder: groupOrder }, set: () => undefined, reset: () => undefined }}>
      <AuthContext.Provider value={{ ...SIGNED_OUT_STATE, loading: false, user, role, can: () => true }}>
        <RouterProvider router={router} />
      </AuthContext.Provider>
    </AppearanceContext.Provider>,
  );
}

const footer = () => screen.getByTestId("sidebar-footer").textContent;

afterEach(() => {
  localStorage.clear();
});

describe("side menu", () => {
  it.each([
    { role: "clinic_owner", email: "owner@klinika.uz", badge: "OW", name: "owner@klinika.uz", label: "Klinika egasi" },
    { role: "pharmacist", email: "dori@klinika.uz", badge: "DO", name: "dori@klinika.uz", label: "Farmatsevt" },
    { role: "super_admin", email: "op@tulpor.uz", badge: "OP", name: "op@tulpor.uz", label: "Super admin" },
    { role: "radiologist", email: "rad@klinika.uz", badge: "RA", name: "rad@klinika.uz", label: "radiologist" },
    { role: "staff", email: undefined, badge: "U", name: "Foydalanuvchi", label: "Xodim" },
  ])("footer of $role: badge $badge, $name, Onlayn · $label", ({ role, email, badge, name, label }) => {
    renderSidebar(role, email);
    expect(footer()).toContain(`${badge}${name}Onlayn · ${label}`);
  });

  it("collapses to the narrow form, remembers it and restores it at the next start", () => {
    const first = renderSidebar("doctor", "doc@klinika.uz");
    expect(screen.getByTestId("sidebar").dataset.collapsed).toBe("0");
    expect(screen.getByRole("button", { name: "Collapse sidebar" }).textContent).toBe("Yig'ish");

    fireEvent.click(screen.getByRole("button", { name: "Collapse sidebar" }));
    expect(localStorage.getItem(SIDEBAR_COLLAPSED_KEY)).toBe("1");
    expect(screen.getByTestId("sidebar").dataset.collapsed).toBe("1");
    // Collapsed, the label becomes the item's tooltip.
    expect(screen.getByRole("link", { name: "Navbat" }).getAttribute("title")).toBe("Navbat");
    first.unmount();

    renderSidebar("doctor", "doc@klinika.uz");
    expect(screen.getByTestId("sidebar").dataset.collapsed).toBe("1");
    fireEvent.click(screen.getByRole("button", { name: "Expand sidebar" }));
    expect(localStorage.getItem(SIDEBAR_COLLAPSED_KEY)).toBe("0");
    expect(screen.getByRole("link", { name: "Navbat" }).getAttribute("title")).toBeNull();
  });

  it("marks the current page and shows groups in the saved order", () => {
    const { container } = renderSidebar("clinic_owner", "owner@klinika.uz", "/queue", ["system", "finance"]);
    expect(screen.getByRole("link", { name: "Navbat" }).getAttribute("aria-current")).toBe("page");
    expect(screen.getByRole("link", { name: "Qabulxona" }).getAttribute("aria-current")).toBeNull();
    const keys = Array.from(container.querySelectorAll<HTMLElement>("[data-nav-group]"), (group) => group.dataset.navGroup);
    expect(keys).toEqual(["system", "finance", "main", "clinical", "insights"]);
  });
});
