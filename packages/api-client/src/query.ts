/** A query value as callers give it; what each builder does with absent and empty ones differs. */
export type QueryValue = string | number | boolean | null | undefined;

function pair(key: string, value: string | number | boolean): string {
  return `${encodeURIComponent(key)}=${encodeURIComponent(String(value))}`;
}

function join(pairs: string[]): string {
  return pairs.length > 0 ? `?${pairs.join("&")}` : "";
}

/**
 * "?a=1&b=x" from the keys whose value is present: absent, null and empty text are left out, and
 * the "?" comes only when a key remains. Values are percent-encoded (free text may hold "&", "#",
 * "+" or letters outside ASCII).
 */
export function filteredQuery(params: Readonly<Record<string, QueryValue>>): string {
  const pairs: string[] = [];
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined || value === null || value === "") continue;
    pairs.push(pair(key, value));
  }
  return join(pairs);
}

/**
 * "?a=1&b=" from every key that was given (absent and null are not given), an empty text
 * included; values percent-encoded.
 */
export function givenQuery(params: Readonly<Record<string, QueryValue>>): string {
  const pairs: string[] = [];
  for (const [key, value] of Object.entries(params)) {
    if (value === undefined || value === null) continue;
    pairs.push(pair(key, value));
  }
  return join(pairs);
}
