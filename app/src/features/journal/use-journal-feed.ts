import { useInfiniteQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { api } from "../../lib/api";
import { useRealtimeRefresh } from "../../lib/use-realtime-refresh";
import type { FeedEntry } from "./feed-types";
import type { SourceFilter } from "./journal-labels";
import { FEED_POLL_MS, JOURNAL_KEY } from "./journal-keys";

export interface FeedQuery {
  from: string;
  to: string;
  source: SourceFilter;
  search: string;
  amount: number;
  limit: number;
  register?: "reception" | "inpatient";
}

/**
 * The journal feed of a period, newest first, read a page at a time (each further page starts
 * after the last row's cursor). Read again every minute and at once on every change notification
 * of `tables` through the channel `channel`, so payments taken at other desks appear without a
 * reload.
 */
export function useJournalFeed(query: FeedQuery, channel: string, tables: readonly string[]) {
  const queryClient = useQueryClient();
  const feed = useInfiniteQuery({
    queryKey: [...JOURNAL_KEY, "feed", query],
    queryFn: ({ pageParam }) =>
      api.journal.feed({
        from: query.from,
        to: query.to,
        source: query.source,
        search: query.search.trim() === "" ? null : query.search.trim(),
        amount: query.amount > 0 ? query.amount : null,
        include_void: true,
        limit: query.limit,
        register: query.register ?? null,
        before: pageParam,
      }),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => (last.length < query.limit ? undefined : (last.at(-1)?.cursor ?? undefined)),
    refetchInterval: FEED_POLL_MS,
  });
  useRealtimeRefresh(channel, tables, () => {
    void queryClient.invalidateQueries({ queryKey: JOURNAL_KEY });
  });
  const rows: FeedEntry[] = useMemo(() => feed.data?.pages.flat() ?? [], [feed.data]);
  return { feed, rows };
}
