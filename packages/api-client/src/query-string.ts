export type QueryValue = string | number | boolean | null | undefined;

/**
 * "?k=v&…" from the given parameters in their order, leaving out keys whose value is absent,
 * null or empty; "" when nothing is left. Values are percent-encoded.
 */
export function queryString(params: Readonly<Record<string, QueryValue>>): string {
  const parts: string[] = [];
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined || value === null || value === "") continue;
    parts.push(`${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`);
  }
  return parts.length > 0 ? `?${parts.join("&")}` : "";
}
