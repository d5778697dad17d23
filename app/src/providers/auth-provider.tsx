import type { Session, SupabaseClient } from "@supabase/supabase-js";
import { readAuthClaims, roleDefaultPermissionSet } from "@tulpor/schemas";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { AuthContext, type AuthState } from "./auth-context";

/** The calls of the authentication client that the state uses. */
export interface AuthClient {
  auth: Pick<SupabaseClient["auth"], "getSession" | "onAuthStateChange" | "signOut">;
}

/**
 * The authentication state: reads the stored session once, then follows every session change
 * reported by the client. Claims and permissions are derived from the current session.
 */
export function AuthProvider({ client, children }: { client: AuthClient; children: ReactNode }) {
  const [session, setSession] = useState<Session | null>(null);
  const [loading, setLoading] = useState(true);

  useEffect(() => {
    let active = true;
    client.auth.getSession().then(
      ({ data }) => {
        if (!active) return;
        setSession(data.session);
        setLoading(false);
      },
      () => {
        if (!active) return;
        setSession(null);
        setLoading(false);
      },
    );
    // Every change (sign-in, sign-out, refresh, a session set from a link) replaces the session.
    const { data } = client.auth.onAuthStateChange((_event, next) => {
      if (active) setSession(next);
    });
    return () => {
      active = false;
      data.subscription.unsubscribe();
    };
  }, [client]);

  const value = useMemo<AuthState>(() => {
    const { clinicId, role } = readAuthClaims(session?.user.app_metadata);
    // The token's base role decides what the interface offers; custom roles and per-user
    // overrides are not in the token and are applied by the server alone.
    const permissions: ReadonlySet<string> = roleDefaultPermissionSet(role);
    return {
      session,
      user: session?.user ?? null,
      loading,
      clinicId,
      role,
      permissions,
      can: (...keys) => keys.some((key) => permissions.has(key)),
      // This device only: other desks signed in to the same account keep working.
      signOut: async () => {
        const { error } = await client.auth.signOut({ scope: "local" });
        if (error) throw error;
      },
    };
  }, [session, loading, client]);

  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}
