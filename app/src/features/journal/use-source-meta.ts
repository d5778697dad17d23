import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { LAYOUT_KEY, LAYOUT_STALE_MS } from "./journal-keys";
import { rebuildSourceMeta, type SourcePresentation } from "./source-meta";

const EMPTY = new Map<string, SourcePresentation>();

/**
 * How each source is named, drawn and ordered, shared by every journal view through one cached
 * read of the effective layout (kept for a minute; the layout editor refreshes it at once).
 * The layout is the cash desk's to read: `enabled` is false for a member without that right.
 */
export function useSourceMeta(enabled = true): ReadonlyMap<string, SourcePresentation> {
  const layout = useQuery({ queryKey: LAYOUT_KEY, queryFn: () => api.journal.layout(), staleTime: LAYOUT_STALE_MS, enabled });
  const { i18n } = useTranslation();
  const language = i18n.language;
  return useMemo(() => (layout.data ? rebuildSourceMeta(layout.data, language) : EMPTY), [layout.data, language]);
}
