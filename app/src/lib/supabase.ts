import { createClient } from "@supabase/supabase-js";
import { BUILD_SETTINGS } from "./build-settings";
import { withLanguage } from "./language-fetch";
import { SERVER_ADDRESSES } from "./server-address";

/** Local-storage key of the persisted sign-in session. */
export const AUTH_STORAGE_KEY = "tulpor.auth";

/** The one authentication client (sign-in, realtime, storage) of the interface. */
export const supabase = createClient(SERVER_ADDRESSES.authUrl, BUILD_SETTINGS.publishableKey, {
  auth: {
    storageKey: AUTH_STORAGE_KEY,
    persistSession: true,
    autoRefreshToken: true,
    detectSessionInUrl: true,
    flowType: "implicit",
  },
  // The sign-in service answers its errors in the page's language.
  global: { fetch: withLanguage(fetch) },
});
