import {
  Banknote,
  BedDouble,
  BookOpen,
  CalendarClock,
  ChartColumn,
  ClipboardList,
  FlaskConical,
  HeartPulse,
  House,
  LayoutDashboard,
  ListOrdered,
  Megaphone,
  Microscope,
  Pill,
  ScanLine,
  Settings,
  Smile,
  Star,
  Stethoscope,
  Wallet,
  type LucideIcon,
} from "lucide-react";
import { canOpenPage, pageRequires, type PermissionKey } from "@tulpor/schemas";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useAppearance } from "../../providers/appearance-context";
import { useAuth } from "../../providers/auth-context";

export interface NavItem {
  to: string;
  icon: LucideIcon;
  label: string;
  /** Shown when the user holds any of these keys; empty shows always. */
  requires: readonly string[];
}

export interface NavGroup {
  key: string;
  title: string;
  items: NavItem[];
}

interface NavItemDef {
  to: string;
  icon: LucideIcon;
  labelKey: string;
  label: string;
}

interface NavGroupDef {
  key: string;
  titleKey: string;
  title: string;
  items: readonly NavItemDef[];
}

/** The side menu in its default order. */
export const NAV_GROUPS: readonly NavGroupDef[] = [
  {
    key: "main",
    titleKey: "nav.groupMain",
    title: "Asosiy",
    items: [
      { to: "/dashboard", icon: LayoutDashboard, labelKey: "nav.dashboard", label: "Boshqaruv paneli" },
      { to: "/reception", icon: ClipboardList, labelKey: "nav.reception", label: "Qabulxona" },
      { to: "/queue", icon: ListOrdered, labelKey: "nav.queue", label: "Navbat" },
      { to: "/appointment-requests", icon: CalendarClock, labelKey: "nav.appointmentRequests", label: "Navbat so‘rovlari" },
    ],
  },
  {
    key: "clinical",
    titleKey: "nav.groupClinical",
    title: "Klinika",
    items: [
      { to: "/doctor", icon: Stethoscope, labelKey: "nav.doctor", label: "Shifokor oynasi" },
      { to: "/diagnostics", icon: ScanLine, labelKey: "nav.diagnostics", label: "Diagnostika" },
      { to: "/lab", icon: FlaskConical, labelKey: "nav.lab", label: "Laboratoriya" },
      { to: "/lab-workstation", icon: Microscope, labelKey: "nav.labWorkstation", label: "Lab ish stoli" },
      { to: "/pharmacy", icon: Pill, labelKey: "nav.pharmacy", label: "Dorixona" },
      { to: "/inpatient", icon: BedDouble, labelKey: "nav.inpatient", label: "Statsionar" },
      { to: "/dental", icon: Smile, labelKey: "nav.dental", label: "Stomatologiya" },
      { to: "/nurse", icon: HeartPulse, labelKey: "nav.nurse", label: "Hamshira posti" },
      { to: "/nurse-requests", icon: House, labelKey: "nav.nurseRequests", label: "Hamshira so‘rovlari" },
    ],
  },
  {
    key: "finance",
    titleKey: "nav.groupFinance",
    title: "Moliya",
    items: [
      { to: "/cashier", icon: Wallet, labelKey: "nav.cashier", label: "Kassa" },
      { to: "/journal", icon: BookOpen, labelKey: "nav.journal", label: "Jurnal" },
      { to: "/payroll", icon: Banknote, labelKey: "nav.payroll", label: "Maosh" },
    ],
  },
  {
    key: "insights",
    titleKey: "nav.groupInsights",
    title: "Tahlil",
    items: [
      { to: "/analytics", icon: ChartColumn, labelKey: "nav.analytics", label: "Analitika" },
      { to: "/marketing", icon: Megaphone, labelKey: "nav.marketing", label: "Marketing" },
      { to: "/reviews", icon: Star, labelKey: "nav.reviews", label: "Sharhlar" },
    ],
  },
  {
    key: "system",
    titleKey: "nav.groupSystem",
    title: "Tizim",
    items: [{ to: "/settings", icon: Settings, labelKey: "nav.settings", label: "Sozlamalar" }],
  },
];

type Translate = (key: string, fallback: string) => string;

/**
 * The groups a user is offered, in default order: the pages the user can open by the shared page
 * rule (owners every page, others the pages whose keys they hold); groups left empty are dropped.
 */
export function filterNavGroups(role: string, can: (...keys: PermissionKey[]) => boolean, t: Translate): NavGroup[] {
  return NAV_GROUPS.map((group) => ({
    key: group.key,
    title: t(group.titleKey, group.title),
    items: group.items
      .filter((item) => canOpenPage(item.to, role, can))
      .map((item) => ({ to: item.to, icon: item.icon, label: t(item.labelKey, item.label), requires: pageRequires(item.to) ?? [] })),
  })).filter((group) => group.items.length > 0);
}

/** Rank of `value` in `saved`; values not saved rank after every saved one. */
function rank(saved: readonly string[], value: string): number {
  const index = saved.indexOf(value);
  return index < 0 ? saved.length : index;
}

/** A stable sort by rank: entries of equal rank keep their incoming order. */
function sortByRank<T>(entries: readonly T[], rankOf: (entry: T) => number): T[] {
  return entries
    .map((entry, index) => ({ entry, index, rank: rankOf(entry) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map(({ entry }) => entry);
}

/**
 * Applies the user's saved menu order: groups by their place in `groupOrder`, items of each group
 * by their path's place in that group's `itemOrder`. Unknown or unsaved entries come after the
 * saved ones in their default order; saved names that match nothing are ignored.
 */
export function orderNavGroups(
  groups: readonly NavGroup[],
  groupOrder: readonly string[],
  itemOrder: Readonly<Record<string, readonly string[]>>,
): NavGroup[] {
  return sortByRank(groups, (group) => rank(groupOrder, group.key)).map((group) => {
    const savedItems = itemOrder[group.key] ?? [];
    return { ...group, items: sortByRank(group.items, (item) => rank(savedItems, item.to)) };
  });
}

/** The user's groups in default order (the appearance settings arrange these). */
export function useDefaultNavGroups(): NavGroup[] {
  const { t } = useTranslation();
  const { role, can } = useAuth();
  return useMemo(() => filterNavGroups(role, can, (key, fallback) => t(key, fallback)), [t, role, can]);
}

/** The user's groups in the order saved in the appearance settings. */
export function useNavGroups(): NavGroup[] {
  const groups = useDefaultNavGroups();
  const { settings } = useAppearance();
  return useMemo(
    () => orderNavGroups(groups, settings.sidebarGroupOrder, settings.sidebarItemOrder),
    [groups, settings.sidebarGroupOrder, settings.sidebarItemOrder],
  );
}
