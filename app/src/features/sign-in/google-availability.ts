import { useEffect, useState } from "react";
import { BUILD_SETTINGS } from "../../lib/build-settings";
import { SERVER_ADDRESSES } from "../../lib/server-address";

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/**
 * Whether the authentication service has Google sign-in on: its settings' `external.google`.
 * Anything but a readable `true` (no answer, a failing status, another shape) counts as off, so
 * the page never offers a sign-in that leads nowhere.
 */
export async function readGoogleEnabled(authUrl: string, publishableKey: string, fetchFn: typeof fetch = fetch): Promise<boolean> {
  try {
    const response = await fetchFn(`${authUrl}/auth/v1/settings`, { headers: { apikey: publishableKey } });
    if (!response.ok) return false;
    const settings: unknown = await response.json();
    return isRecord(settings) && isRecord(settings.external) && settings.external.google === true;
  } catch {
    return false;
  }
}

/** Google sign-in as the service reports it: false until the answer is in, and when it cannot be read. */
export function useGoogleEnabled(): boolean {
  const [enabled, setEnabled] = useState(false);
  useEffect(() => {
    let active = true;
    void readGoogleEnabled(SERVER_ADDRESSES.authUrl, BUILD_SETTINGS.publishableKey).then((on) => {
      if (active) setEnabled(on);
    });
    return () => {
      active = false;
    };
  }, []);
  return enabled;
}
