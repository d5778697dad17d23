import { cn } from "@tulpor/ui-web";
import { ClipboardList, LayoutDashboard, ListOrdered, Menu, Wallet, type LucideIcon } from "lucide-react";
import { useTranslation } from "react-i18next";
import { NavLink } from "react-router";

interface BottomEntry {
  to: string;
  icon: LucideIcon;
  labelKey: string;
  label: string;
}

/** Five fixed entries, the same for everybody (pages check rights themselves). */
const ENTRIES: readonly BottomEntry[] = [
  { to: "/dashboard", icon: LayoutDashboard, labelKey: "nav.bottom.main", label: "Asosiy" },
  { to: "/queue", icon: ListOrdered, labelKey: "nav.bottom.queue", label: "Navbat" },
  { to: "/reception", icon: ClipboardList, labelKey: "nav.bottom.reception", label: "Qabul" },
  { to: "/cashier", icon: Wallet, labelKey: "nav.bottom.cashier", label: "Kassa" },
  { to: "/settings", icon: Menu, labelKey: "nav.bottom.more", label: "Boshqa" },
];

/** The bottom bar of narrow screens; the current page's entry is highlighted. */
export function MobileBottomNav() {
  const { t } = useTranslation();
  return (
    <nav
      aria-label={t("nav.bottomBar", "Pastki menyu")}
      className="fixed inset-x-0 bottom-0 z-20 grid h-16 grid-cols-5 border-t border-border bg-card pb-[env(safe-area-inset-bottom)] lg:hidden"
    >
      {ENTRIES.map((entry) => (
        <NavLink
          key={entry.to}
          to={entry.to}
          className={({ isActive }) =>
            cn("flex flex-col items-center justify-center gap-1 text-[11px]", isActive ? "font-medium text-primary" : "text-muted-foreground")
          }
        >
          <entry.icon aria-hidden="true" className="h-5 w-5" />
          {t(entry.labelKey, entry.label)}
        </NavLink>
      ))}
    </nav>
  );
}
