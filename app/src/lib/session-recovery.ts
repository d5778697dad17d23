import { TulporApiError } from "@tulpor/api-client";

/** What recovering a refused session needs from the authentication client and the page. */
export interface SessionRecoveryDeps {
  /** Renews the session through the authentication client; true when a new access token is in place. */
  refresh: () => Promise<boolean>;
  /** True while the authentication client holds a session for this device. */
  hasSession: () => Promise<boolean>;
  /** Ends this device's session and tells the person (sign-in page, notice). Called once per ending. */
  endSession: () => Promise<void>;
}

/** Runs one clinic API call; a call refused as unauthorised is recovered as described below. */
export type SessionRecovery = <T>(send: () => Promise<T>) => Promise<T>;

const isUnauthorized = (error: unknown): boolean => error instanceof TulporApiError && error.status === 401;

/**
 * A call answered 401 renews the session once and is sent again once; when the renewal fails or
 * the renewed token is refused as well, the session ends on this device. Calls that fail together
 * share one renewal and one ending: `generation` moves on whenever the session was renewed or
 * ended here, so the refusal of a call sent before that moment only retries with the current
 * session (or, signed out by then, gives up) instead of starting over. A refusal while nobody is
 * signed in is passed on untouched: there is nothing to renew or end.
 */
export function createSessionRecovery({ refresh, hasSession, endSession }: SessionRecoveryDeps): SessionRecovery {
  let generation = 0;
  let renewal: Promise<boolean> | null = null;
  let ending: Promise<void> | null = null;

  const renew = (): Promise<boolean> => {
    renewal ??= refresh()
      .catch(() => false)
      .finally(() => {
        generation += 1;
        renewal = null;
      });
    return renewal;
  };

  /** Ends the session seen refused in generation `seenIn`, unless that was dealt with already. */
  const end = (seenIn: number): Promise<void> => {
    if (ending) return ending;
    if (seenIn !== generation) return Promise.resolve();
    ending = endSession()
      .catch(() => undefined)
      .finally(() => {
        generation += 1;
        ending = null;
      });
    return ending;
  };

  const sendAgain = async <T>(send: () => Promise<T>): Promise<T> => {
    const sentIn = generation;
    try {
      return await send();
    } catch (error) {
      if (isUnauthorized(error)) await end(sentIn);
      throw error;
    }
  };

  return async <T>(send: () => Promise<T>): Promise<T> => {
    const sentIn = generation;
    try {
      return await send();
    } catch (error) {
      if (!isUnauthorized(error)) throw error;
      if (ending) {
        await ending;
        throw error;
      }
      if (sentIn === generation && !renewal && !(await hasSession())) throw error;
      if (sentIn !== generation) {
        // Renewed or ended since this call left: send it with the current session, if any.
        if (await hasSession()) return sendAgain(send);
        throw error;
      }
      const renewed = await renew();
      if (!renewed) {
        await end(generation);
        throw error;
      }
      return sendAgain(send);
    }
  };
}
