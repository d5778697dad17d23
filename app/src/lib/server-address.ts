import { BUILD_SETTINGS } from "./build-settings";

export interface ServerAddresses {
  /** Clinic API server, the service client's base address. */
  apiUrl: string;
  /** Sign-in, realtime and storage service. */
  authUrl: string;
}

/** Marker that the clinic server puts into the entry page when it serves the interface itself. */
export const SAME_ORIGIN_META = 'meta[name="tulpor-api"]';

function withoutTrailingSlash(url: string): string {
  return url.replace(/\/+$/, "");
}

/**
 * Where the interface finds its server. A page served by the clinic server carries
 * <meta name="tulpor-api" content="same-origin">: then both services are at the page's own origin,
 * so a browser on another machine reaches the server that served it. Otherwise (the desktop's
 * embedded copy, a development server) the build-time addresses apply.
 */
export function resolveServerAddresses(
  doc: Pick<Document, "querySelector">,
  origin: string,
  built: ServerAddresses = BUILD_SETTINGS,
): ServerAddresses {
  const marker = doc.querySelector(SAME_ORIGIN_META);
  if (marker?.getAttribute("content")?.trim() === "same-origin") {
    return { apiUrl: origin, authUrl: origin };
  }
  return { apiUrl: withoutTrailingSlash(built.apiUrl), authUrl: withoutTrailingSlash(built.authUrl) };
}

export const SERVER_ADDRESSES: ServerAddresses = resolveServerAddresses(document, window.location.origin);
