import { TulporApiClient, type ExtraHeaders, type TulporApiClientOptions } from "@tulpor/api-client";
import type { SessionRecovery } from "./session-recovery";

/**
 * A clinic API client whose five request methods (and so every operation group built on them)
 * run through `recover`. Everything else is the plain client's behaviour.
 */
export function createSessionAwareClient(options: TulporApiClientOptions, recover: SessionRecovery): TulporApiClient {
  class SessionAwareClient extends TulporApiClient {
    override get<T = unknown>(path: string, headers?: ExtraHeaders): Promise<T> {
      return recover(() => super.get<T>(path, headers));
    }

    override post<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T> {
      return recover(() => super.post<T>(path, body, headers));
    }

    override patch<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T> {
      return recover(() => super.patch<T>(path, body, headers));
    }

    override put<T = unknown>(path: string, body?: unknown, headers?: ExtraHeaders): Promise<T> {
      return recover(() => super.put<T>(path, body, headers));
    }

    override delete<T = unknown>(path: string, bodyOrHeaders?: unknown, headers?: ExtraHeaders): Promise<T> {
      return recover(() => super.delete<T>(path, bodyOrHeaders, headers));
    }
  }
  return new SessionAwareClient(options);
}
