import { errorFromAnswer } from "./error";

export type HttpMethod = "GET" | "POST" | "PATCH" | "PUT" | "DELETE";

export type ExtraHeaders = Record<string, string>;

export interface TulporApiClientOptions {
  /** Prefix of every path, without a trailing slash. */
  baseUrl: string;
  /** Called once per request; the token is never cached by the client. */
  getAccessToken?: () => string | null | Promise<string | null>;
  /**
   * Value of `Accept-Language`, or a function asked on every request (the interface's language
   * may change while the client lives); "uz-Latn" when absent.
   */
  locale?: string | (() => string);
}

const DEFAULT_LOCALE = "uz-Latn";

/** Headers in their fixed order; a later entry replaces an earlier one of the same name. */
function buildHeaders(
  token: string | null,
  locale: string | undefined,
  extra: ExtraHeaders | undefined,
): Headers {
  const headers = new Headers();
  headers.set("Content-Type", "application/json");
  headers.set("Accept-Language", locale ?? DEFAULT_LOCALE);
  if (typeof token === "string" && token !== "") headers.set("Authorization", `Bearer ${token}`);
  for (const [name, value] of Object.entries(extra ?? {})) headers.set(name, value);
  return headers;
}

async function readFailureBody(response: Response): Promise<unknown> {
  try {
    return await response.json();
  } catch {
    return undefined;
  }
}

/**
 * Sends one request and reads its answer. Network failures reach the caller unchanged; a failing
 * status becomes a TulporApiError; 204 resolves to undefined without touching the body.
 */
export async function sendRequest<T>(
  options: TulporApiClientOptions,
  method: HttpMethod,
  path: string,
  body?: unknown,
  extraHeaders?: ExtraHeaders,
): Promise<T> {
  const token = options.getAccessToken ? await options.getAccessToken() : null;
  const init: RequestInit = {
    method,
    headers: buildHeaders(token, typeof options.locale === "function" ? options.locale() : options.locale, extraHeaders),
  };
  // No body for absent, null, 0, false or "" — the server reads those as "no body".
  if (body) init.body = JSON.stringify(body);

  const response = await fetch(options.baseUrl + path, init);

  if (!response.ok) {
    throw errorFromAnswer(response.status, response.statusText, await readFailureBody(response));
  }
  if (response.status === 204) return undefined as T;
  return (await response.json()) as T;
}
