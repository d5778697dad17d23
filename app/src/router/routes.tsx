import { Navigate, type RouteObject } from "react-router";
import { AppShell } from "../features/shell/app-shell";
import { RequireAuth } from "./require-auth";
import { RequirePermission, RoleHome } from "./role-gate";
import { RouteError } from "./route-error";
import { lazyPage } from "./lazy-page";

/** Every location of the interface. Paths match exactly; the last route catches the rest. */
export const routes: RouteObject[] = [
  { path: "/login", element: lazyPage(() => import("../features/sign-in/login"), "LoginPage"), errorElement: <RouteError /> },
  { path: "/kiosk", element: lazyPage(() => import("../features/kiosk"), "KioskPage"), errorElement: <RouteError /> },
  {
    path: "/patient-login",
    element: lazyPage(() => import("../features/patient-login/patient-login"), "PatientLoginPage"),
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
      { path: "onboarding", element: lazyPage(() => import("../features/onboarding/onboarding"), "OnboardingPage") },
      {
        path: "dashboard",
        element: (
          <RequirePermission permission="analytics.view_self">
            {lazyPage(() => import("../features/dashboard/dashboard"), "DashboardPage")}
          </RequirePermission>
        ),
      },
      { path: "reception", element: lazyPage(() => import("../features/reception"), "ReceptionPage") },
      { path: "doctor", element: lazyPage(() => import("../features/doctor/doctor-workspace"), "DoctorWorkspacePage") },
      { path: "doctor-console", element: lazyPage(() => import("../features/doctor/doctor-console"), "DoctorConsolePage") },
      { path: "queue", element: lazyPage(() => import("../features/queue"), "QueuePage") },
      { path: "diagnostics", element: lazyPage(() => import("../features/diagnostics/diagnostics"), "DiagnosticsPage") },
      { path: "lab", element: lazyPage(() => import("../features/lab/lab"), "LabPage") },
      { path: "lab-workstation", element: lazyPage(() => import("../features/lab/lab-workstation"), "LabWorkstationPage") },
      { path: "patient/:id", element: lazyPage(() => import("../features/patient-profile/patient-profile"), "PatientProfilePage") },
      { path: "pharmacy", element: lazyPage(() => import("../features/pharmacy/pharmacy"), "PharmacyPage") },
      { path: "pharmacy/sale/:saleId", element: lazyPage(() => import("../features/pharmacy/pharmacy-sale"), "PharmacySalePage") },
      { path: "inpatient", element: lazyPage(() => import("../features/inpatient/inpatient"), "InpatientPage") },
      { path: "inpatient/stays/:id", element: lazyPage(() => import("../features/inpatient/inpatient-stay"), "InpatientStayPage") },
      { path: "dental", element: lazyPage(() => import("../features/dental/dental"), "DentalPage") },
      { path: "nurse", element: lazyPage(() => import("../features/nurse/nurse"), "NursePage") },
      { path: "nurse-requests", element: lazyPage(() => import("../features/nurse/nurse-requests"), "NurseRequestsPage") },
      {
        path: "appointment-requests",
        element: lazyPage(() => import("../features/appointment-requests/appointment-requests"), "AppointmentRequestsPage"),
      },
      { path: "cashier", element: lazyPage(() => import("../features/cashier/cashier"), "CashierPage") },
      { path: "journal", element: lazyPage(() => import("../features/journal/journal"), "JournalPage") },
      { path: "journal/entry/:refId", element: lazyPage(() => import("../features/journal/journal-entry"), "JournalEntryPage") },
      { path: "analytics", element: lazyPage(() => import("../features/analytics/analytics"), "AnalyticsPage") },
      { path: "analytics/doctors", element: lazyPage(() => import("../features/analytics/analytics-doctors"), "AnalyticsDoctorsPage") },
      {
        path: "analytics/services",
        element: lazyPage(() => import("../features/analytics/analytics-services"), "AnalyticsServicesPage"),
      },
      { path: "marketing", element: lazyPage(() => import("../features/marketing/marketing"), "MarketingPage") },
      { path: "payroll", element: lazyPage(() => import("../features/payroll/payroll"), "PayrollPage") },
      {
        path: "payroll/employee/:doctorId",
        element: lazyPage(() => import("../features/payroll/payroll-employee"), "PayrollEmployeePage"),
      },
      { path: "reviews", element: lazyPage(() => import("../features/marketing/reviews"), "ReviewsPage") },
      {
        path: "settings",
        element: lazyPage(() => import("../features/settings/layout"), "SettingsLayout"),
        children: [
          { index: true, element: <Navigate to="clinic" replace /> },
          { path: "clinic", element: lazyPage(() => import("../features/settings/clinic"), "SettingsClinicPage") },
          { path: "staff", element: lazyPage(() => import("../features/settings/staff"), "SettingsStaffPage") },
          {
            path: "staff-profiles",
            element: lazyPage(() => import("../features/settings/staff-profiles"), "SettingsStaffProfilesPage"),
          },
          {
            path: "shift-operators",
            element: lazyPage(() => import("../features/shift-settings/shift-operators"), "SettingsShiftOperatorsPage"),
          },
          {
            path: "shift-schedules",
            element: lazyPage(() => import("../features/shift-settings/shift-schedules"), "SettingsShiftSchedulesPage"),
          },
          {
            path: "nurse-schedules",
            element: lazyPage(() => import("../features/shift-settings/nurse-schedules"), "SettingsNurseSchedulesPage"),
          },
          {
            path: "integrations",
            element: lazyPage(() => import("../features/settings/integrations"), "SettingsIntegrationsPage"),
          },
          {
            path: "journal-layout",
            element: lazyPage(() => import("../features/settings/journal-layout"), "JournalLayoutSettingsPage"),
          },
          { path: "appearance", element: lazyPage(() => import("../features/settings/appearance"), "SettingsAppearancePage") },
          { path: "trash", element: lazyPage(() => import("../features/settings/trash"), "SettingsTrashPage") },
          { path: "data-admin", element: lazyPage(() => import("../features/settings/data-admin"), "SettingsDataAdminPage") },
          { path: "catalog", element: <Navigate to="services" replace /> },
          { path: "catalog/:entity", element: lazyPage(() => import("../features/catalog/catalog-page"), "SettingsCatalogPage") },
          { path: "web-profile", element: lazyPage(() => import("../features/settings/web-profile"), "SettingsWebProfilePage") },
          { path: "printer", element: lazyPage(() => import("../features/settings/printer"), "SettingsPrinterPage") },
          {
            path: "pharmacy-printer",
            element: lazyPage(() => import("../features/settings/pharmacy-printer"), "SettingsPharmacyPrinterPage"),
          },
          {
            path: "thermal-printers",
            element: lazyPage(() => import("../features/settings/thermal-printers"), "SettingsThermalPrintersPage"),
          },
        ],
      },
    ],
  },
  { path: "*", element: <Navigate to="/dashboard" replace /> },
];
