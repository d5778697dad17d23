import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { RealtimeContext, type TableChangeClient } from "../providers/realtime-context";
import { fakeRealtime } from "./realtime-test-client";
import { useRealtimeRefresh } from "./use-realtime-refresh";

function Listener({ name, tables, onChange }: { name: string; tables: string[]; onChange: () => void }) {
  useRealtimeRefresh(name, tables, onChange);
  return <p>page</p>;
}

const withClient = (client: TableChangeClient | null, children: ReactNode) => <RealtimeContext.Provider value={client}>{children}</RealtimeContext.Provider>;

afterEach(() => vi.restoreAllMocks());

describe("useRealtimeRefresh", () => {
  it("listens to every event of each table on one channel and removes it when the page goes", async () => {
    const client = fakeRealtime();
    const onChange = vi.fn();
    const view = render(withClient(client, <Listener name="desk" tables={["queues", "transactions"]} onChange={onChange} />));
    const [channel] = client.channels;
    expect(client.channels).toHaveLength(1);
    expect(channel?.name).toBe("desk");
    expect(channel?.filters).toEqual([
      { event: "*", schema: "public", table: "queues" },
      { event: "*", schema: "public", table: "transactions" },
    ]);
    expect(channel?.subscribed).toBe(true);

    channel?.change("transactions");
    channel?.change("patients");
    expect(onChange).toHaveBeenCalledTimes(1);

    view.unmount();
    await act(() => Promise.resolve());
    expect(channel?.removed).toBe(true);
  });

  it("calls the newest callback without opening a new channel", () => {
    const client = fakeRealtime();
    const first = vi.fn();
    const second = vi.fn();
    const view = render(withClient(client, <Listener name="desk" tables={["queues"]} onChange={first} />));
    view.rerender(withClient(client, <Listener name="desk" tables={["queues"]} onChange={second} />));
    client.channels[0]?.change("queues");
    expect([first.mock.calls.length, second.mock.calls.length, client.channels.length]).toEqual([0, 1, 1]);
  });

  it("opens the channel again only after the old one of the same name has been removed", async () => {
    const client = fakeRealtime();
    let finishRemoval = () => {};
    vi.spyOn(client, "removeChannel").mockImplementation(
      () =>
        new Promise((resolve) => {
          finishRemoval = () => resolve("ok");
        }),
    );
    const first = render(withClient(client, <Listener name="desk" tables={["queues"]} onChange={() => {}} />));
    first.unmount();
    render(withClient(client, <Listener name="desk" tables={["queues"]} onChange={() => {}} />));
    expect(client.channels).toHaveLength(1);
    await act(() => {
      finishRemoval();
      return Promise.resolve();
    });
    expect(client.channels).toHaveLength(2);
    expect(client.channels[1]?.subscribed).toBe(true);
  });

  it.each([
    {
      name: "a client that throws on opening",
      broken: (client: ReturnType<typeof fakeRealtime>) =>
        vi.spyOn(client, "channel").mockImplementation(() => {
          throw new Error("WebSocket is not available");
        }),
    },
    { name: "a channel that reports an error", broken: () => undefined },
  ])("keeps the page on $name and only warns", ({ broken }) => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const client = fakeRealtime();
    broken(client);
    const view = render(withClient(client, <Listener name="desk" tables={["queues"]} onChange={() => {}} />));
    client.channels[0]?.report("CHANNEL_ERROR", new Error("refused"));
    expect(view.getByText("page")).toBeTruthy();
    expect(warn).toHaveBeenCalled();
    view.unmount();
  });

  it("subscribes to nothing without a realtime client", () => {
    const view = render(withClient(null, <Listener name="desk" tables={["queues"]} onChange={() => {}} />));
    expect(view.getByText("page")).toBeTruthy();
  });
});
