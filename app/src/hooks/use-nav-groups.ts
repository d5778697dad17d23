import { OWNER_ROLES } from "@tulpor/schemas";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { useAuth } from "../providers/auth-context";

export interface NavItem {
  to: string;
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
      { to: "/dashboard", labelKey: "nav.dashboard", label: "Boshqaruv paneli", requires: ["analytics.view_self"] },
      { to: "/reception", labelKey: "nav.reception", label: "Qabulxona", requires: ["appointments.create", "patients.create", "queue.view"] },
      { to: "/queue", labelKey: "nav.queue", label: "Navbat", requires: ["queue.view"] },
      { to: "/appointment-requests", labelKey: "nav.appointmentRequests", label: "Navbat so‘rovlari", requires: ["appointments.view"] },
    ],
  },
  {
    key: "clinical",
    titleKey: "nav.groupClinical",
    title: "Klinika",
    items: [
      { to: "/doctor", labelKey: "nav.doctor", label: "Shifokor oynasi", requires: ["doctor_view.view"] },
      { to: "/diagnostics", labelKey: "nav.diagnostics", label: "Diagnostika", requires: ["diagnostics.view"] },
      { to: "/lab", labelKey: "nav.lab", label: "Laboratoriya", requires: ["lab.view"] },
      { to: "/lab-workstation", labelKey: "nav.labWorkstation", label: "Lab ish stoli", requires: ["lab.view"] },
      { to: "/pharmacy", labelKey: "nav.pharmacy", label: "Dorixona", requires: ["pharmacy.view"] },
      { to: "/inpatient", labelKey: "nav.inpatient", label: "Statsionar", requires: ["inpatient.view"] },
      { to: "/dental", labelKey: "nav.dental", label: "Stomatologiya", requires: ["dental.view"] },
      { to: "/nurse", labelKey: "nav.nurse", label: "Hamshira posti", requires: ["nurse.view_tasks"] },
      { to: "/nurse-requests", labelKey: "nav.nurseRequests", label: "Hamshira so‘rovlari", requires: ["home_nurse.view"] },
    ],
  },
  {
    key: "finance",
    titleKey: "nav.groupFinance",
    title: "Moliya",
    items: [
      { to: "/cashier", labelKey: "nav.cashier", label: "Kassa", requires: ["cashier.view"] },
      { to: "/journal", labelKey: "nav.journal", label: "Jurnal", requires: ["audit.view", "cashier.view"] },
      { to: "/payroll", labelKey: "nav.payroll", label: "Maosh", requires: ["payroll.view_own"] },
    ],
  },
  {
    key: "insights",
    titleKey: "nav.groupInsights",
    title: "Tahlil",
    items: [
      { to: "/analytics", labelKey: "nav.analytics", label: "Analitika", requires: ["analytics.view_self", "analytics.view_clinic"] },
      { to: "/marketing", labelKey: "nav.marketing", label: "Marketing", requires: ["marketing.view"] },
      { to: "/reviews", labelKey: "nav.reviews", label: "Sharhlar", requires: ["marketing.view"] },
    ],
  },
  {
    key: "system",
    titleKey: "nav.groupSystem",
    title: "Tizim",
    items: [{ to: "/settings", labelKey: "nav.settings", label: "Sozlamalar", requires: ["settings.view"] }],
  },
];

/**
 * The menu groups this user is offered: owners see every item, everybody else the items whose
 * keys they hold (or that need none); groups left empty are dropped.
 */
export function useNavGroups(): NavGroup[] {
  const { t } = useTranslation();
  const { role, can } = useAuth();
  return useMemo(() => {
    const seesAll = OWNER_ROLES.includes(role);
    return NAV_GROUPS.map((group) => ({
      key: group.key,
      title: t(group.titleKey, group.title),
      items: group.items
        .filter((item) => seesAll || item.requires.length === 0 || can(...item.requires))
        .map((item) => ({ to: item.to, label: t(item.labelKey, item.label), requires: item.requires })),
    })).filter((group) => group.items.length > 0);
  }, [t, role, can]);
}
