export { createClient, TulporApiClient, type HttpMethods } from "./client";
export { TulporApiError } from "./error";
export type { ExtraHeaders, HttpMethod, TulporApiClientOptions } from "./request";
