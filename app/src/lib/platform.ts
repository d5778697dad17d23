import type { ThermalContent } from "@tulpor/api-client";

/** The command bridge the desktop program defines before any page script runs. */
export interface TulporHostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): () => void;
}

declare global {
  interface Window {
    __TULPOR_HOST__?: TulporHostBridge;
  }
}

/** What `updater.check` answers when a newer signed release exists. */
export interface UpdateOffer {
  version: string;
}

/** The updater's download progress; `total` is null when the size is not known. */
export interface UpdateProgress {
  downloaded: number;
  total: number | null;
}

/** Host commands with their arguments and results, as the desktop program answers them. */
export interface HostCommands {
  "deep_link.get_current": { args: undefined; result: string[] | null };
  "updater.check": { args: undefined; result: UpdateOffer | null };
  "updater.download_and_install": { args: undefined; result: null };
  "process.restart": { args: undefined; result: null };
  "opener.open_url": { args: { url: string }; result: null };
  /** The system's printer names, in the spooler's order. */
  list_printers: { args: undefined; result: string[] };
  /** Renders the document for the paper width ("58mm" or "80mm") and sends it as one raw job. */
  print_thermal: { args: { printerName: string; content: ThermalContent; paperWidth: string }; result: null };
}

/** Host events with their payloads. */
export interface HostEvents {
  "deep_link.opened": string[];
  "updater.progress": UpdateProgress;
}

export type HostCommand = keyof HostCommands;
export type HostEvent = keyof HostEvents;

function bridge(): TulporHostBridge {
  const host = window.__TULPOR_HOST__;
  if (!host) throw new Error("Ish stoli ilovasi topilmadi");
  return host;
}

/** True inside the desktop program; every desktop-only path checks it. */
export function isDesktopHost(): boolean {
  const host: unknown = window.__TULPOR_HOST__;
  return typeof host === "object" && host !== null;
}

/**
 * Calls a host command. The host's answer is typed by the command table; callers that act on
 * fields of it still check their shape, since it comes from outside the page.
 */
export async function invoke<C extends HostCommand>(
  command: C,
  ...args: HostCommands[C]["args"] extends undefined ? [] : [HostCommands[C]["args"]]
): Promise<HostCommands[C]["result"] | undefined> {
  const result = await bridge().invoke(command, args[0]);
  return result as HostCommands[C]["result"] | undefined;
}

/** Subscribes to a host event; returns the function that unsubscribes. */
export function listen<E extends HostEvent>(event: E, handler: (payload: HostEvents[E] | undefined) => void): () => void {
  return bridge().listen(event, (payload) => handler(payload as HostEvents[E] | undefined));
}
