import { useContext, useEffect, useRef } from "react";
import { RealtimeContext, type TableChangeChannel, type TableChangeClient } from "../providers/realtime-context";
import { errorText } from "./error-text";

/**
 * Removals still in progress, per client and channel name. The client hands out an existing
 * channel of the same name, so a page opened again before its old channel has left (React's
 * double mount in development, a quick return to the page) waits for the removal first.
 */
const removals = new WeakMap<TableChangeClient, Map<string, Promise<void>>>();

function removalsOf(client: TableChangeClient): Map<string, Promise<void>> {
  let map = removals.get(client);
  if (!map) {
    map = new Map();
    removals.set(client, map);
  }
  return map;
}

function warn(channelName: string, what: string, error?: unknown): void {
  console.warn(`[realtime] ${channelName}: ${what}`, error === undefined ? "" : errorText(error));
}

/**
 * Calls `onChange` on every change notification of the given tables (all events of the schema
 * "public") through one channel named `channelName`; the channel is removed when the component
 * goes away. A channel that cannot connect only logs a warning: the page's own polling goes on.
 * Without a realtime client in the context nothing is subscribed.
 */
export function useRealtimeRefresh(channelName: string, tables: readonly string[], onChange: () => void): void {
  const client = useContext(RealtimeContext);
  const latest = useRef(onChange);
  useEffect(() => {
    latest.current = onChange;
  });
  const tableKey = tables.filter((table) => table !== "").join(",");

  useEffect(() => {
    if (!client || tableKey === "") return;
    let stopped = false;
    let channel: TableChangeChannel | null = null;

    const open = () => {
      if (stopped) return;
      try {
        channel = client.channel(channelName);
        let listening = channel;
        for (const table of tableKey.split(",")) {
          listening = listening.on("postgres_changes", { event: "*", schema: "public", table }, () => latest.current());
        }
        listening.subscribe((status, error) => {
          if (status === "CHANNEL_ERROR" || status === "TIMED_OUT") warn(channelName, status, error);
        });
      } catch (error) {
        warn(channelName, "subscription failed", error);
      }
    };

    const earlier = removalsOf(client).get(channelName);
    if (earlier) void earlier.then(open);
    else open();

    return () => {
      stopped = true;
      if (!channel) return;
      const map = removalsOf(client);
      let removal: Promise<void>;
      try {
        removal = client.removeChannel(channel).then(
          () => undefined,
          (error: unknown) => warn(channelName, "removal failed", error),
        );
      } catch (error) {
        warn(channelName, "removal failed", error);
        return;
      }
      map.set(channelName, removal);
      void removal.then(() => {
        if (map.get(channelName) === removal) map.delete(channelName);
      });
    };
  }, [client, channelName, tableKey]);
}
