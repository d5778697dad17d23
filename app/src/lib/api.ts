import type { TulporApiClient } from "@tulpor/api-client";
import { toast } from "sonner";
import { currentLanguage, i18n } from "./i18n";
import { SERVER_ADDRESSES } from "./server-address";
import { createSessionAwareClient } from "./session-aware-client";
import { createSessionRecovery } from "./session-recovery";
import { supabase } from "./supabase";

/** One notice however many calls found the session ended. */
const SESSION_ENDED_TOAST = "session-ended";

/**
 * A refused token is renewed once through the authentication client (which also hands the new
 * token to the realtime socket); when that does not help, this device signs out and goes to the
 * sign-in page with a notice.
 */
const recoverSession = createSessionRecovery({
  refresh: async () => {
    const { data, error } = await supabase.auth.refreshSession();
    return !error && data.session !== null;
  },
  hasSession: async () => {
    const { data } = await supabase.auth.getSession();
    return data.session !== null;
  },
  endSession: async () => {
    // Local scope: other desks signed in to the same account keep their sessions.
    await supabase.auth.signOut({ scope: "local" }).catch(() => undefined);
    toast.error(i18n.t("auth.sessionExpired", "Sessiya tugadi. Iltimos, qaytadan kiring."), { id: SESSION_ENDED_TOAST });
    const { router } = await import("../router/router");
    await router.navigate("/login", { replace: true });
  },
});

/**
 * The one clinic API client. The token is asked for on every request; getSession refreshes an
 * expired access token first and gives null when nobody is signed in.
 */
export const api: TulporApiClient = createSessionAwareClient(
  {
    baseUrl: SERVER_ADDRESSES.apiUrl,
    locale: currentLanguage,
    getAccessToken: async () => {
      const { data } = await supabase.auth.getSession();
      return data.session?.access_token ?? null;
    },
  },
  recoverSession,
);
