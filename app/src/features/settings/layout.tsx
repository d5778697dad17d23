import { isAdminRole } from "@tulpor/schemas";
import { cn } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { Navigate, NavLink, Outlet, useLocation } from "react-router";
import { useAuth } from "../../providers/auth-context";
import { ADMIN_ONLY_SETTINGS_PATHS, SETTINGS_MENU } from "./settings-menu";

/** The settings frame: grouped links beside the chosen settings page. */
export function SettingsLayout() {
  const { t } = useTranslation();
  const { role } = useAuth();
  const { pathname } = useLocation();
  const admin = isAdminRole(role);

  if (!admin && ADMIN_ONLY_SETTINGS_PATHS.includes(pathname)) {
    return <Navigate to="/settings/clinic" replace />;
  }

  return (
    <div className="flex flex-col gap-6 p-4 md:flex-row">
      <nav className="w-full shrink-0 md:w-64" aria-label={t("nav.settings", "Sozlamalar")}>
        {SETTINGS_MENU.filter((group) => admin || !group.adminOnly).map((group) => (
          <div key={group.key} className="mb-4">
            <p className="px-3 pb-1 text-xs font-medium uppercase tracking-wide text-muted-foreground">
              {t(group.titleKey, group.title)}
            </p>
            <ul className="flex flex-col gap-0.5">
              {group.links.map((link) => (
                <li key={link.to}>
                  <NavLink
                    to={link.to}
                    className={({ isActive }) =>
                      cn("block rounded-md px-3 py-1.5 text-sm", isActive ? "bg-muted font-semibold text-primary" : "hover:bg-muted")
                    }
                  >
                    {t(link.labelKey, link.label)}
                  </NavLink>
                </li>
              ))}
            </ul>
          </div>
        ))}
      </nav>
      <div className="min-w-0 flex-1">
        <Outlet />
      </div>
    </div>
  );
}
