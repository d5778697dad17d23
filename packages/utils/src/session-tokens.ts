export interface SessionTokens {
  accessToken: string;
  refreshToken: string;
}

/**
 * Reads `access_token` and `refresh_token` from a URL fragment in query-string form (with or
 * without its leading "#"). Both must be present and non-empty.
 */
export function sessionTokensFromFragment(fragment: string): SessionTokens | null {
  const params = new URLSearchParams(fragment.startsWith("#") ? fragment.slice(1) : fragment);
  const accessToken = params.get("access_token");
  const refreshToken = params.get("refresh_token");
  if (!accessToken || !refreshToken) return null;
  return { accessToken, refreshToken };
}

/** The tokens of a sign-in link: only the part after the first "#" counts; no "#", no tokens. */
export function sessionTokensFromLink(link: string): SessionTokens | null {
  const hash = link.indexOf("#");
  if (hash < 0) return null;
  return sessionTokensFromFragment(link.slice(hash + 1));
}
