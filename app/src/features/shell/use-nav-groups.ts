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
import { OWNER_ROLES } from "@tulpor/schemas";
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
  requires: readonly string[];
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
      { to: "/dashboard", icon: LayoutDashboard, labelKey: "nav.dashboard", label: "Boshqaruv paneli", requires: ["analytics.view_self"] },
      { to: "/reception", icon: ClipboardList, labelKey: "nav.reception", label: "Qabulxona", requires: ["appointments.create", "patients.create", "queue.view"] },
      { to: "/queue", icon: ListOrdered, labelKey: "nav.queue", label: "Navbat", requires: ["queue.view"] },
      { to: "/appointment-requests", icon: CalendarClock, labelKey: "nav.appointmentRequests", label: "Navbat so‘rovlari", requires: ["appointments.view"] },
    ],
  },
  {
    key: "clinical",
    titleKey: "nav.groupClinical",
    title: "Klinika",
    items: [
      { to: "/doctor", icon: Stethoscope, labelKey: "nav.doctor", label: "Shifokor oynasi", requires: ["doctor_view.view"] },
      { to: "/diagnostics", icon: ScanLine, labelKey: "nav.diagnostics", label: "Diagnostika", requires: ["diagnostics.view"] },
      { to: "/lab", icon: FlaskConical, labelKey: "nav.lab", label: "Laboratoriya", requires: ["lab.view"] },
      { to: "/lab-workstation", icon: Microscope, labelKey: "nav.labWorkstation", label: "Lab ish stoli", requires: ["lab.view"] },
      { to: "/pharmacy", icon: Pill, labelKey: "nav.pharmacy", label: "Dorixona", requires: ["pharmacy.view"] },
      { to: "/inpatient", icon: BedDouble, labelKey: "nav.inpatient", label: "Statsionar", requires: ["inpatient.view"] },
      { to: "/dental", icon: Smile, labelKey: "nav.dental", label: "Stomatologiya", requires: ["dental.view"] },
      { to: "/nurse", icon: HeartPulse, labelKey: "nav.nurse", label: "Hamshira posti", requires: ["nurse.view_tasks"] },
      { to: "/nurse-requests", icon: House, labelKey: "nav.nurseRequests", label: "Hamshira so‘rovlari", requires: ["home_nurse.view"] },
    ],
  },
  {
    key: "finance",
    titleKey: "nav.groupFinance",
    title: "Moliya",
    items: [
      { to: "/cashier", icon: Wallet, labelKey: "nav.cashier", label: "Kassa", requires: ["cashier.view"] },
      { to: "/journal", icon: BookOpen, labelKey: "nav.journal", label: "Jurnal", requires: ["audit.view", "cashier.view"] },
      { to: "/payroll", icon: Banknote, labelKey: "nav.payroll", label: "Maosh", requires: ["payroll.view_own"] },
    ],
  },
  {
    key: "insights",
    titleKey: "nav.groupInsights",
    title: "Tahlil",
    items: [
      { to: "/analytics", icon: ChartColumn, labelKey: "nav.analytics", label: "Analitika", requires: ["analytics.view_self", "analytics.view_clinic"] },
      { to: "/marketing", icon: Megaphone, labelKey: "nav.marketing", label: "Marketing", requires: ["marketing.view"] },
      { to: "/reviews", icon: Star, labelKey: "nav.reviews", label: "Sharhlar", requires: ["marketing.view"] },
    ],
  },
  {
    key: "system",
    titleKey: "nav.groupSystem",
    title: "Tizim",
    items: [{ to: "/settings", icon: Settings, labelKey: "nav.settings", label: "Sozlamalar", requires: ["settings.view"] }],
  },
];

type Translate = (key: string, fallback: string) => string;

/**
 * The groups a user is offered, in default order: owners see every item, everybody else the
 * items whose keys they hold (or that need none); groups left empty are dropped.
 */
export function filterNavGroups(role: string, can: (...keys: string[]) => boolean, t: Translate): NavGroup[] {
  const seesAll = OWNER_ROLES.includes(role);
  return NAV_GROUPS.map((group) => ({
    key: group.key,
    title: t(group.titleKey, group.title),
    items: group.items
      .filter((item) => seesAll || item.requires.length === 0 || can(...item.requires))
      .map((item) => ({ to: item.to, icon: item.icon, label: t(item.labelKey, item.label), requires: item.requires })),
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
