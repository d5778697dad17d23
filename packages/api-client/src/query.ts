/** A query value as callers give it; what becomes of absent and empty ones is each group's rule. */
export type QueryValue = string | number | boolean | null | undefined;

function build(params: Readonly<Record<string, QueryValue>>, keepEmptyText: boolean): string {
  const pairs: string[] = [];
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined || value === null) continue;
    if (value === "" && !keepEmptyText) continue;
    pairs.push(`${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`);
  }
  return pairs.length > 0 ? `?${pairs.join("&")}` : "";
}

/**
 * "?a=1&b=x" from the given parameters in their order, leaving out keys whose value is absent,
 * null or empty text; "" when nothing is left. Values are percent-encoded (free text may hold
 * "&", "#", "+" or letters outside ASCII).
 */
export function queryString(params: Readonly<Record<string, QueryValue>>): string {
  return build(params, false);
}

/**
 * "?a=1&b=" from every key that was given (absent and null are not given), an empty text
 * included; values percent-encoded.
 */
export function givenQuery(params: Readonly<Record<string, QueryValue>>): string {
  return build(params, true);
}
