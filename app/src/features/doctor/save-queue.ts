/** How long the SOAP texts must stay unchanged before a draft is saved on its own. */
export const AUTOSAVE_DELAY_MS = 2000;

/** Timer functions, replaceable in tests. */
export interface Timers {
  set(run: () => void, ms: number): unknown;
  clear(handle: unknown): void;
}

const WINDOW_TIMERS: Timers = {
  set: (run, ms) => setTimeout(run, ms),
  clear: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export interface SaveQueue {
  /**
   * A change of the texts: (re)starts the wait, after which `autosave` runs once. `empty` true
   * (nothing written at all) cancels a waiting save and schedules none.
   */
  changed(empty: boolean): void;
  /**
   * Runs a save at once (a manual draft or the signature): a waiting autosave is dropped, since
   * this save carries the same texts, and the save starts only after one already sending ends.
   */
  now<T>(save: () => Promise<T>): Promise<T>;
  /** Drops a waiting autosave (the form goes away); a save already sending finishes. */
  dispose(): void;
}

/**
 * Serialises the saves of one consultation form: at most one save is sending at a time, and
 * a pause in typing makes exactly one autosave. Each save reads the form as it is when it
 * starts, so a save that waited behind another sends the newest texts.
 */
export function createSaveQueue(autosave: () => Promise<unknown>, delayMs = AUTOSAVE_DELAY_MS, timers: Timers = WINDOW_TIMERS): SaveQueue {
  let timer: unknown = null;
  let disposed = false;
  // An autosave queued behind a save still sending; a second pause then adds none, since the
  // queued one reads the newest texts when it starts.
  let autosaveQueued = false;
  // The end of the last save started or queued; every new save chains after it.
  let tail: Promise<unknown> = Promise.resolve();

  const cancelTimer = () => {
    if (timer !== null) timers.clear(timer);
    timer = null;
  };

  const enqueue = <T>(save: () => Promise<T>): Promise<T> => {
    const run = tail.then(save, save);
    tail = run.catch(() => undefined);
    return run;
  };

  return {
    changed(empty) {
      cancelTimer();
      if (empty || disposed) return;
      timer = timers.set(() => {
        timer = null;
        if (disposed || autosaveQueued) return;
        autosaveQueued = true;
        const run = () => {
          autosaveQueued = false;
          return autosave();
        };
        // A failed autosave is shown by the caller's save; the queue goes on either way.
        void enqueue(run).catch(() => undefined);
      }, delayMs);
    },
    now(save) {
      cancelTimer();
      return enqueue(save);
    },
    dispose() {
      disposed = true;
      cancelTimer();
    },
  };
}
