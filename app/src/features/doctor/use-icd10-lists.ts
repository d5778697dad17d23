import { useState } from "react";
import { ICD10_FAVORITES_KEY, ICD10_FAVORITES_MAX, ICD10_RECENT_KEY, ICD10_RECENT_MAX, readPicks, toggledFavorite, withRecent, type Icd10Pick } from "./icd10-lists";
import { localStore } from "./local-store";

const store = localStore();

/** The picker's recent and favourite codes, kept in this browser. */
export function useIcd10Lists() {
  const [recent, setRecent] = useState(() => readPicks(store, ICD10_RECENT_KEY, ICD10_RECENT_MAX));
  const [favorites, setFavorites] = useState(() => readPicks(store, ICD10_FAVORITES_KEY, ICD10_FAVORITES_MAX));
  return {
    recent,
    favorites,
    isFavorite: (code: string) => favorites.some((entry) => entry.code === code),
    remember(pick: Icd10Pick) {
      const next = withRecent(readPicks(store, ICD10_RECENT_KEY, ICD10_RECENT_MAX), pick);
      store.write(ICD10_RECENT_KEY, next);
      setRecent(next);
    },
    toggleFavorite(pick: Icd10Pick) {
      const next = toggledFavorite(readPicks(store, ICD10_FAVORITES_KEY, ICD10_FAVORITES_MAX), pick);
      store.write(ICD10_FAVORITES_KEY, next);
      setFavorites(next);
    },
  };
}
