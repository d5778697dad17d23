import type { SessionTokens } from "@tulpor/utils";

/**
 * Sets the authentication client's session from a link's two tokens; a returned error counts as a
 * failure. The client is imported on first use, so start-up can load it only after a demo link
 * has replaced the stored session.
 */
export async function setSessionFromTokens(tokens: SessionTokens): Promise<void> {
  const { supabase } = await import("./supabase");
  const { error } = await supabase.auth.setSession({
    access_token: tokens.accessToken,
    refresh_token: tokens.refreshToken,
  });
  if (error) throw error;
}
