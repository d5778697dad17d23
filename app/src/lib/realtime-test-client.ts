// A realtime client for tests: records the channels the pages open and lets a test send a
// table change or a channel status.
import type { ChannelStatus, TableChangeChannel, TableChangeClient, TableChangeFilter } from "../providers/realtime-context";

export interface FakeChannel extends TableChangeChannel {
  name: string;
  filters: TableChangeFilter[];
  subscribed: boolean;
  removed: boolean;
  /** Sends a change of `table` to this channel's listeners of it. */
  change(table: string): void;
  /** Reports a status to the subscriber. */
  report(status: ChannelStatus, error?: Error): void;
}

export interface FakeRealtime extends TableChangeClient {
  channels: FakeChannel[];
  /** The channels of this name that are not removed. */
  open(name: string): FakeChannel[];
}

export function fakeRealtime(): FakeRealtime {
  const channels: FakeChannel[] = [];
  return {
    channels,
    open: (name) => channels.filter((channel) => channel.name === name && !channel.removed),
    channel(name) {
      const listeners: { filter: TableChangeFilter; callback: () => void }[] = [];
      let subscriber: ((status: ChannelStatus, error?: Error) => void) | undefined;
      const channel: FakeChannel = {
        name,
        filters: [],
        subscribed: false,
        removed: false,
        on(_type, filter, callback) {
          channel.filters.push(filter);
          listeners.push({ filter, callback });
          return channel;
        },
        subscribe(callback) {
          channel.subscribed = true;
          subscriber = callback;
          return channel;
        },
        change(table) {
          if (channel.removed) return;
          for (const listener of listeners) if (listener.filter.table === table) listener.callback();
        },
        report(status, error) {
          subscriber?.(status, error);
        },
      };
      channels.push(channel);
      return channel;
    },
    removeChannel(channel) {
      (channel as FakeChannel).removed = true;
      return Promise.resolve("ok");
    },
  };
}
