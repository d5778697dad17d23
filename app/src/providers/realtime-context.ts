import { createContext } from "react";

/** What a channel's subscription reports. */
export type ChannelStatus = "SUBSCRIBED" | "TIMED_OUT" | "CLOSED" | "CHANNEL_ERROR";

/** A change feed of one table: every event of `public.<table>`. */
export interface TableChangeFilter {
  event: "*";
  schema: "public";
  table: string;
}

/** The part of a realtime channel the pages use (the sign-in client's channels have it). */
export interface TableChangeChannel {
  on(type: "postgres_changes", filter: TableChangeFilter, callback: () => void): TableChangeChannel;
  subscribe(callback?: (status: ChannelStatus, error?: Error) => void): TableChangeChannel;
}

/** The part of the sign-in client that opens and removes realtime channels. */
export interface TableChangeClient {
  channel(name: string): TableChangeChannel;
  removeChannel(channel: TableChangeChannel): Promise<unknown>;
}

/**
 * The realtime client of the interface. The application's root provides the sign-in client;
 * without a provider (tests that do not care) pages only poll.
 */
export const RealtimeContext = createContext<TableChangeClient | null>(null);
