import { cn } from "@tulpor/ui-web";
import { ChevronsLeft, ChevronsRight } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Link, NavLink } from "react-router";
import { useNavGroups } from "./use-nav-groups";
import { useSidebarCollapsed } from "./use-sidebar-collapsed";
import { SidebarFooter } from "./sidebar-footer";

interface SidebarProps {
  /** The drawer of narrow screens (below 1024 px) is open. */
  drawerOpen: boolean;
  onCloseDrawer: () => void;
}

/**
 * The side menu: the user's page groups, 240 px wide or collapsed to 68 px on wide screens (the
 * choice is remembered), a drawer on narrow screens. The current page has a bar at its left edge.
 */
export function Sidebar({ drawerOpen, onCloseDrawer }: SidebarProps) {
  const { t } = useTranslation();
  const groups = useNavGroups();
  const [collapsed, toggleCollapsed] = useSidebarCollapsed();
  // Labels hide only on wide screens; the drawer always shows them.
  const wideHidden = collapsed ? "lg:hidden" : undefined;

  return (
    <>
      {drawerOpen && (
        <button
          type="button"
          aria-label={t("nav.closeMenu", "Menyuni yopish")}
          className="fixed inset-0 z-30 bg-black/40 lg:hidden"
          onClick={onCloseDrawer}
        />
      )}
      <aside
        data-testid="sidebar"
        data-collapsed={collapsed ? "1" : "0"}
        className={cn(
          "fixed inset-y-0 left-0 z-40 flex w-60 shrink-0 flex-col border-r border-border bg-card transition-[transform,width] lg:static lg:translate-x-0",
          drawerOpen ? "translate-x-0" : "-translate-x-full",
          collapsed ? "lg:w-[68px]" : "lg:w-60",
        )}
      >
        <Link
          to="/"
          onClick={onCloseDrawer}
          className={cn("flex h-14 shrink-0 items-center gap-2 px-5 text-lg font-semibold", collapsed && "lg:justify-center lg:px-0")}
        >
          <img src="/logo.svg" alt="" className="h-7 w-7" />
          <span className={wideHidden}>{t("app.name", "Tulpor")}</span>
        </Link>
        <nav className="flex flex-1 flex-col gap-4 overflow-y-auto border-b border-border px-3 py-2" aria-label={t("nav.menu", "Menyu")}>
          {groups.map((group) => (
            <div key={group.key} data-nav-group={group.key}>
              <p className={cn("px-3 pb-1 text-xs font-medium uppercase tracking-wide text-muted-foreground", wideHidden)}>
                {group.title}
              </p>
              <ul className="flex flex-col gap-0.5">
                {group.items.map((item) => (
                  <li key={item.to}>
                    <NavLink
                      to={item.to}
                      onClick={onCloseDrawer}
                      title={collapsed ? item.label : undefined}
                      aria-label={item.label}
                      className={({ isActive }) =>
                        cn(
                          "relative flex items-center gap-3 rounded-md px-3 py-2 text-sm",
                          collapsed && "lg:justify-center lg:px-0",
                          isActive ? "bg-muted font-medium text-foreground" : "text-muted-foreground hover:bg-muted hover:text-foreground",
                        )
                      }
                    >
                      {({ isActive }) => (
                        <>
                          {isActive && <span aria-hidden="true" className="absolute inset-y-1 left-0 w-1 rounded-r bg-primary" />}
                          <item.icon aria-hidden="true" className="h-4 w-4 shrink-0" />
                          <span className={cn("truncate", wideHidden)}>{item.label}</span>
                        </>
                      )}
                    </NavLink>
                  </li>
                ))}
              </ul>
            </div>
          ))}
        </nav>
        <button
          type="button"
          onClick={toggleCollapsed}
          aria-label={collapsed ? "Expand sidebar" : "Collapse sidebar"}
          className={cn(
            "mx-3 my-2 hidden items-center gap-2 rounded-md px-3 py-2 text-sm text-muted-foreground hover:bg-muted lg:flex",
            collapsed && "justify-center px-0",
          )}
        >
          {collapsed ? <ChevronsRight aria-hidden="true" className="h-4 w-4" /> : <ChevronsLeft aria-hidden="true" className="h-4 w-4" />}
          {!collapsed && <span>{t("nav.collapse", "Yig'ish")}</span>}
        </button>
        <SidebarFooter collapsed={collapsed} />
      </aside>
    </>
  );
}
