import { currentLanguage } from "./i18n";

/**
 * `fetch` that sends the page's current language as `Accept-Language` (unless the call names one),
 * for the sign-in service's client, whose headers are otherwise fixed when it is made.
 */
export function withLanguage(send: typeof fetch, language: () => string = currentLanguage): typeof fetch {
  return (input, init) => {
    const headers = new Headers(init?.headers ?? (input instanceof Request ? input.headers : undefined));
    if (!headers.has("Accept-Language")) headers.set("Accept-Language", language());
    return send(input, { ...init, headers });
  };
}
