import { useQuery } from "@tanstack/react-query";
import { api } from "../../../lib/api";
import type { ReceiptSettings } from "../../../lib/print-receipt";

/** The part of GET /api/v1/auth/me the printer pages use. */
export interface PrinterPagesProfile {
  clinic: { name?: string | null; receipt_settings?: Partial<ReceiptSettings> | null } | null;
}

/** The signed-in user's profile, shared with every page that reads it (one cache entry). */
export const PROFILE_QUERY_KEY = ["auth", "me"] as const;

export function useProfile() {
  return useQuery({ queryKey: PROFILE_QUERY_KEY, queryFn: () => api.get<PrinterPagesProfile>("/api/v1/auth/me") });
}
