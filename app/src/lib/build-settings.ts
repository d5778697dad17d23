/** The development server on this machine, used when a build names no address. */
export const DEFAULT_SERVER_URL = "http://127.0.0.1:4000";

/** The publishable key of the local development server (a public client identifier). */
const DEFAULT_PUBLISHABLE_KEY = "tulpor-local-publishable-key";

function setting(value: string | undefined, fallback: string): string {
  const trimmed = value?.trim() ?? "";
  return trimmed === "" ? fallback : trimmed;
}

/** The product website: its demo and sign-up pages are linked from the sign-in page. */
const DEFAULT_PORTAL_URL = "https://tulpor.uz";

/** Where staff write for help; shown under the sign-in card. */
const DEFAULT_SUPPORT_EMAIL = "support@tulpor.uz";

/** Patients' web address of a clinic is this address followed by the clinic's slug. */
const DEFAULT_PATIENT_WEB_URL = "https://my.tulpor.uz";

/** Build-time settings (VITE_* at build time; the Makefile exports them). */
export const BUILD_SETTINGS = {
  apiUrl: setting(import.meta.env.VITE_API_URL, DEFAULT_SERVER_URL),
  authUrl: setting(import.meta.env.VITE_SUPABASE_URL, DEFAULT_SERVER_URL),
  publishableKey: setting(import.meta.env.VITE_SUPABASE_ANON_KEY, DEFAULT_PUBLISHABLE_KEY),
  demoMailDomain: setting(import.meta.env.VITE_DEMO_MAIL_DOMAIN, ""),
  portalUrl: setting(import.meta.env.VITE_PORTAL_URL, DEFAULT_PORTAL_URL).replace(/\/+$/, ""),
  supportEmail: setting(import.meta.env.VITE_SUPPORT_EMAIL, DEFAULT_SUPPORT_EMAIL),
  patientWebUrl: setting(import.meta.env.VITE_PATIENT_WEB_URL, DEFAULT_PATIENT_WEB_URL).replace(/\/+$/, ""),
} as const;
