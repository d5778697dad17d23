/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_API_URL?: string;
  readonly VITE_SUPABASE_URL?: string;
  readonly VITE_SUPABASE_ANON_KEY?: string;
  readonly VITE_DEMO_MAIL_DOMAIN?: string;
  readonly VITE_PORTAL_URL?: string;
  readonly VITE_SUPPORT_EMAIL?: string;
  readonly VITE_PATIENT_WEB_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
