import type { Session, User } from "@supabase/supabase-js";
import { DEFAULT_ROLE } from "@tulpor/schemas";
import { createContext, useContext } from "react";

/** The authentication state every page reads. */
export interface AuthState {
  session: Session | null;
  user: User | null;
  /** True until the stored session has been read once. */
  loading: boolean;
  /** `app_metadata.clinic_id`, null when absent. */
  clinicId: string | null;
  /** `app_metadata.role`, "staff" when absent. */
  role: string;
  permissions: ReadonlySet<string>;
  /** True when at least one of the keys is held. */
  can: (...keys: string[]) => boolean;
  /** Signs this device out at the authentication service; other sessions of the account stay. */
  signOut: () => Promise<void>;
}

export const SIGNED_OUT_STATE: AuthState = {
  session: null,
  user: null,
  loading: true,
  clinicId: null,
  role: DEFAULT_ROLE,
  permissions: new Set(),
  can: () => false,
  signOut: () => Promise.resolve(),
};

export const AuthContext = createContext<AuthState>(SIGNED_OUT_STATE);

export function useAuth(): AuthState {
  return useContext(AuthContext);
}
