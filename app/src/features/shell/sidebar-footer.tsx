import { useTranslation } from "react-i18next";
import { APP_VERSION } from "../../lib/app-version";
import { sidebarRoleLabel } from "../../lib/role-labels";
import { useAuth } from "../../providers/auth-context";

/** Who is signed in (badge, e-mail, online state with the role) and the version line. */
export function SidebarFooter({ collapsed }: { collapsed: boolean }) {
  const { t } = useTranslation();
  const { user, role } = useAuth();
  const email = user?.email ?? "";
  const online = t("nav.online", "Onlayn");

  return (
    <div className="border-t border-border p-3" data-testid="sidebar-footer">
      <div className={collapsed ? "hidden justify-center py-2 lg:flex" : "hidden"}>
        <span className="h-2.5 w-2.5 rounded-full bg-green-500" title={online} />
      </div>
      <div className={collapsed ? "lg:hidden" : undefined}>
        <div className="flex items-center gap-3">
          <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-primary/10 text-xs font-semibold text-primary">
            {email ? email.slice(0, 2).toUpperCase() : "U"}
          </span>
          <div className="min-w-0">
            <p className="truncate text-sm font-medium">{email || t("auth.user", "Foydalanuvchi")}</p>
            <p className="flex items-center gap-1.5 text-xs text-muted-foreground">
              <span className="h-2 w-2 rounded-full bg-green-500" aria-hidden="true" />
              {online} · {sidebarRoleLabel(role, (key, fallback) => t(key, fallback))}
            </p>
          </div>
        </div>
        <p className="mt-3 text-[11px] text-muted-foreground">
          {t("app.name", "Tulpor")} v{APP_VERSION}
        </p>
      </div>
    </div>
  );
}
