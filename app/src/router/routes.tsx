import { Navigate, type RouteObject } from "react-router";
import { AppShell } from "../components/app-shell";
import { RequireAuth } from "../components/require-auth";
import { RequirePermission, RoleHome } from "../components/role-gate";
import { RouteError } from "../components/route-error";
import { lazyPage } from "./lazy-page";

/** Every location of the interface. Paths match exactly; the last route catches the rest. */
export const routes: RouteObject[] = [
  { path: "/login", element: lazyPage(() => import("../pages/login"), "LoginPage"), errorElement: <RouteError /> },
  { path: "/kiosk", element: lazyPage(() => import("../pages/kiosk"), "KioskPage"), errorElement: <RouteError /> },
  {
    path: "/patient-login",
    element: lazyPage(() => import("../pages/patient-login"), "PatientLoginPage"),
    errorElement: <RouteError />,
  },
  {
    path: "/",
    element: (
      <RequireAuth>
        <AppShell />
      </RequireAuth>
    ),
    errorElement: <RouteError />,
    children: [
      { index: true, element: <RoleHome /> },
      { path: "onboarding", element: lazyPage(() => import("../pages/onboarding"), "OnboardingPage") },
      {
        path: "dashboard",
        element: (
          <RequirePermission permission="analytics.view_self">
            {lazyPage(() => import("../pages/dashboard"), "DashboardPage")}
          </RequirePermission>
        ),
      },
      { path: "reception", element: lazyPage(() => import("../pages/reception"), "ReceptionPage") },
      { path: "doctor", element: lazyPage(() => import("../pages/doctor-workspace"), "DoctorWorkspacePage") },
      { path: "doctor-console", element: lazyPage(() => import("../pages/doctor-console"), "DoctorConsolePage") },
      { path: "queue", element: lazyPage(() => import("../pages/queue"), "QueuePage") },
      { path: "diagnostics", element: lazyPage(() => import("../pages/diagnostics"), "DiagnosticsPage") },
      { path: "lab", element: lazyPage(() => import("../pages/lab"), "LabPage") },
      { path: "lab-workstation", element: lazyPage(() => import("../pages/lab-workstation"), "LabWorkstationPage") },
      { path: "patient/:id", element: lazyPage(() => import("../pages/patient-profile"), "PatientProfilePage") },
      { path: "pharmacy", element: lazyPage(() => import("../pages/pharmacy"), "PharmacyPage") },
      { path: "pharmacy/sale/:saleId", element: lazyPage(() => import("../pages/pharmacy-sale"), "PharmacySalePage") },
      { path: "inpatient", element: lazyPage(() => import("../pages/inpatient"), "InpatientPage") },
      { path: "inpatient/stays/:id", element: lazyPage(() => import("../pages/inpatient-stay"), "InpatientStayPage") },
      { path: "dental", element: lazyPage(() => import("../pages/dental"), "DentalPage") },
      { path: "nurse", element: lazyPage(() => import("../pages/nurse"), "NursePage") },
      { path: "nurse-requests", element: lazyPage(() => import("../pages/nurse-requests"), "NurseRequestsPage") },
      {
        path: "appointment-requests",
        element: lazyPage(() => import("../pages/appointment-requests"), "AppointmentRequestsPage"),
      },
      { path: "cashier", element: lazyPage(() => import("../pages/cashier"), "CashierPage") },
      { path: "journal", element: lazyPage(() => import("../pages/journal"), "JournalPage") },
      { path: "journal/entry/:refId", element: lazyPage(() => import("../pages/journal-entry"), "JournalEntryPage") },
      { path: "analytics", element: lazyPage(() => import("../pages/analytics"), "AnalyticsPage") },
      { path: "analytics/doctors", element: lazyPage(() => import("../pages/analytics-doctors"), "AnalyticsDoctorsPage") },
      {
        path: "analytics/services",
        element: lazyPage(() => import("../pages/analytics-services"), "AnalyticsServicesPage"),
      },
      { path: "marketing", element: lazyPage(() => import("../pages/marketing"), "MarketingPage") },
      { path: "payroll", element: lazyPage(() => import("../pages/payroll"), "PayrollPage") },
      {
        path: "payroll/employee/:doctorId",
        element: lazyPage(() => import("../pages/payroll-employee"), "PayrollEmployeePage"),
      },
      { path: "reviews", element: lazyPage(() => import("../pages/reviews"), "ReviewsPage") },
      {
        path: "settings",
        element: lazyPage(() => import("../pages/settings/layout"), "SettingsLayout"),
        children: [
          { index: true, element: <Navigate to="clinic" replace /> },
          { path: "clinic", element: lazyPage(() => import("../pages/settings/clinic"), "SettingsClinicPage") },
          { path: "staff", element: lazyPage(() => import("../pages/settings/staff"), "SettingsStaffPage") },
          {
            path: "staff-profiles",
            element: lazyPage(() => import("../pages/settings/staff-profiles"), "SettingsStaffProfilesPage"),
          },
          {
            path: "shift-operators",
            element: lazyPage(() => import("../pages/settings/shift-operators"), "SettingsShiftOperatorsPage"),
          },
          {
            path: "shift-schedules",
            element: lazyPage(() => import("../pages/settings/shift-schedules"), "SettingsShiftSchedulesPage"),
          },
          {
            path: "nurse-schedules",
            element: lazyPage(() => import("../pages/settings/nurse-schedules"), "SettingsNurseSchedulesPage"),
          },
          {
            path: "integrations",
            element: lazyPage(() => import("../pages/settings/integrations"), "SettingsIntegrationsPage"),
          },
          {
            path: "journal-layout",
            element: lazyPage(() => import("../pages/settings/journal-layout"), "JournalLayoutSettingsPage"),
          },
          { path: "appearance", element: lazyPage(() => import("../pages/settings/appearance"), "SettingsAppearancePage") },
          { path: "trash", element: lazyPage(() => import("../pages/settings/trash"), "SettingsTrashPage") },
          { path: "data-admin", element: lazyPage(() => import("../pages/settings/data-admin"), "SettingsDataAdminPage") },
          { path: "catalog", element: <Navigate to="services" replace /> },
          { path: "catalog/:entity", element: lazyPage(() => import("../pages/settings/catalog/catalog-page"), "SettingsCatalogPage") },
          { path: "web-profile", element: lazyPage(() => import("../pages/settings/web-profile"), "SettingsWebProfilePage") },
          { path: "printer", element: lazyPage(() => import("../pages/settings/printer"), "SettingsPrinterPage") },
          {
            path: "pharmacy-printer",
            element: lazyPage(() => import("../pages/settings/pharmacy-printer"), "SettingsPharmacyPrinterPage"),
          },
          {
            path: "thermal-printers",
            element: lazyPage(() => import("../pages/settings/thermal-printers"), "SettingsThermalPrintersPage"),
          },
        ],
      },
    ],
  },
  { path: "*", element: <Navigate to="/dashboard" replace /> },
];
