/**
 * This browser's local storage, read and written without ever throwing: a value that is not
 * valid JSON reads as absent, and a write that fails (storage full or turned off) is dropped.
 */
export interface LocalStore {
  read(key: string): unknown;
  write(key: string, value: unknown): void;
  remove(key: string): void;
}

/** The store of a `Storage`; `storage` is looked up on each use, since merely reading it can throw. */
export function localStore(storage: () => Storage | null = () => window.localStorage): LocalStore {
  return {
    read(key) {
      try {
        const text = storage()?.getItem(key);
        return text === null || text === undefined ? undefined : (JSON.parse(text) as unknown);
      } catch {
        return undefined;
      }
    },
    write(key, value) {
      try {
        storage()?.setItem(key, JSON.stringify(value));
      } catch {
        // Storage full or disabled: the draft only lives in the page.
      }
    },
    remove(key) {
      try {
        storage()?.removeItem(key);
      } catch {
        // As above.
      }
    },
  };
}
