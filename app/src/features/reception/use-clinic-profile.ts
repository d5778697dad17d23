import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import { api } from "../../lib/api";
import { errorText } from "../../lib/error-text";
import { setReceiptSettingsCache, type ReceiptSettings } from "../../lib/print-receipt";

/** The part of GET /api/v1/auth/me the desk uses. */
export interface DeskProfile {
  clinic: { name?: string | null; receipt_settings?: Partial<ReceiptSettings> | null } | null;
}

export const PROFILE_KEY = ["auth", "me"] as const;

/**
 * The signed-in user's clinic: its name ("Klinika" until known) for the receipt; its receipt
 * settings go to the printing cache whenever the profile arrives, so printing reads them at once.
 */
export function useClinicProfile(): { clinicName: string } {
  const profile = useQuery({ queryKey: PROFILE_KEY, queryFn: () => api.get<DeskProfile>("/api/v1/auth/me") });
  const settings = profile.data?.clinic?.receipt_settings;
  useEffect(() => {
    if (!settings) return;
    try {
      setReceiptSettingsCache(settings);
    } catch (error) {
      console.warn("[print] receipt settings not cached:", errorText(error));
    }
  }, [settings]);
  return { clinicName: profile.data?.clinic?.name || "Klinika" };
}
