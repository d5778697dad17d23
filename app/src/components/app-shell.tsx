import { Button, cn } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Link, Outlet } from "react-router";
import { SideMenu } from "./side-menu";
import { UserMenu } from "./user-menu";

/** The frame of every signed-in page: side menu, header and the page area. */
export function AppShell() {
  const { t } = useTranslation();
  const [drawerOpen, setDrawerOpen] = useState(false);

  return (
    <div className="flex h-full">
      {drawerOpen && (
        <button
          type="button"
          aria-label={t("nav.closeMenu", "Menyuni yopish")}
          className="fixed inset-0 z-30 bg-black/40 lg:hidden"
          onClick={() => setDrawerOpen(false)}
        />
      )}
      <aside
        className={cn(
          "fixed inset-y-0 left-0 z-40 w-60 shrink-0 overflow-y-auto border-r border-border bg-card transition-transform lg:static lg:translate-x-0",
          drawerOpen ? "translate-x-0" : "-translate-x-full",
        )}
      >
        <Link to="/" className="flex items-center gap-2 px-6 py-4 text-lg font-semibold">
          <img src="/logo.svg" alt="" className="h-7 w-7" />
          {t("app.name", "Tulpor")}
        </Link>
        <SideMenu onNavigate={() => setDrawerOpen(false)} />
      </aside>
      <div className="flex min-w-0 flex-1 flex-col">
        <header className="flex h-14 shrink-0 items-center gap-3 border-b border-border bg-card px-4">
          <Button variant="ghost" size="icon" className="lg:hidden" aria-label={t("nav.openMenu", "Menyuni ochish")} onClick={() => setDrawerOpen(true)}>
            <span aria-hidden="true">☰</span>
          </Button>
          <div className="flex-1" />
          <UserMenu />
        </header>
        <main className="flex-1 overflow-y-auto">
          <Outlet />
        </main>
      </div>
    </div>
  );
}
