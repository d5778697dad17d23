import type { User } from "@supabase/supabase-js";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router";
import { afterEach, describe, expect, it } from "vitest";
import { i18n } from "../../lib/i18n";
import { AppearanceContext, DEFAULT_APPEARANCE } from "../../providers/appearance-context";
import { AuthContext, SIGNED_OUT_STATE } from "../../providers/auth-context";
import { LanguageMenu } from "./language-menu";
import { Sidebar } from "./sidebar";

function renderShellParts() {
  const user = { email: "qabul@klinika.uz", app_metadata: { role: "receptionist" } } as unknown as User;
  const router = createMemoryRouter(
    [
      {
        path: "*",
        element: (
          <>
            <LanguageMenu />
            <Sidebar drawerOpen={false} onCloseDrawer={() => undefined} />
          </>
        ),
      },
    ],
    { initialEntries: ["/reception"] },
  );
  return render(
    <AppearanceContext.Provider value={{ settings: DEFAULT_APPEARANCE, set: () => undefined, reset: () => undefined }}>
      <AuthContext.Provider value={{ ...SIGNED_OUT_STATE, loading: false, user, role: "receptionist", can: () => true }}>
        <RouterProvider router={router} />
      </AuthContext.Provider>
    </AppearanceContext.Provider>,
  );
}

/** Opens the switch (Radix opens on a primary pointer press) and picks a language by its name. */
function choose(name: string) {
  fireEvent.pointerDown(screen.getByRole("button", { name: /^(Til|Тил|Язык|Тіл|Забон|Language)$/ }), { button: 0, ctrlKey: false, pointerType: "mouse" });
  fireEvent.click(screen.getByRole("menuitemradio", { name }));
}

afterEach(async () => {
  await act(() => i18n.changeLanguage("uz-Latn"));
});

describe("the header's language switch", () => {
  it.each([
    { name: "Русский", code: "ru", reception: "Регистратура", queue: "Очередь", signOutGroup: "Главное" },
    { name: "Ўзбекча", code: "uz-Cyrl", reception: "Қабулхона", queue: "Навбат", signOutGroup: "Асосий" },
    { name: "Қазақша", code: "kk", reception: "Тіркеу бөлімі", queue: "Кезек", signOutGroup: "Негізгі" },
    { name: "Тоҷикӣ", code: "tg", reception: "Қабулгоҳ", queue: "Навбат", signOutGroup: "Асосӣ" },
  ])("offers $name, and the menu follows it", ({ name, code, reception, queue, signOutGroup }) => {
    renderShellParts();
    expect(screen.getByRole("link", { name: "Qabulxona" })).toBeTruthy();
    choose(name);
    expect(i18n.language).toBe(code);
    expect(document.documentElement.lang).toBe(code);
    expect(screen.getByRole("link", { name: reception })).toBeTruthy();
    expect(screen.getByRole("link", { name: queue })).toBeTruthy();
    expect(screen.getByText(signOutGroup)).toBeTruthy();
    expect(screen.queryByRole("link", { name: "Qabulxona" })).toBeNull();
  });

  it("lists every offered language, the current one checked", () => {
    renderShellParts();
    fireEvent.pointerDown(screen.getByRole("button", { name: "Til" }), { button: 0, ctrlKey: false, pointerType: "mouse" });
    const items = screen.getAllByRole("menuitemradio");
    expect(items.map((item) => item.textContent)).toEqual(["O‘zbekcha", "Ўзбекча", "Русский", "Қазақша", "Кыргызча", "Тоҷикӣ", "English"]);
    expect(items.map((item) => item.getAttribute("aria-checked"))).toEqual(["true", "false", "false", "false", "false", "false", "false"]);
  });
});
