import { z } from "zod";
import "./zod-config";
import { DEFAULT_ROLE } from "./roles";

/**
 * The two claims of a user's `app_metadata` that the interface reads. Both are set by the server;
 * anything malformed counts as absent rather than failing the whole session.
 */
export const appMetadataClaimsSchema = z.object({
  clinic_id: z.string().min(1).nullish().catch(null),
  role: z.string().min(1).optional().catch(undefined),
});

export interface AuthClaims {
  clinicId: string | null;
  role: string;
}

export function readAuthClaims(appMetadata: unknown): AuthClaims {
  const parsed = appMetadataClaimsSchema.safeParse(appMetadata ?? {});
  if (!parsed.success) return { clinicId: null, role: DEFAULT_ROLE };
  return { clinicId: parsed.data.clinic_id ?? null, role: parsed.data.role ?? DEFAULT_ROLE };
}
