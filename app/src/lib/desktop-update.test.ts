import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TulporHostBridge } from "./platform";

const toast = vi.hoisted(() => ({
  info: vi.fn(),
  loading: vi.fn(() => "toast-1"),
  success: vi.fn(),
  error: vi.fn(),
}));
vi.mock("sonner", () => ({ toast }));

const { checkForUpdates } = await import("./desktop-update");

interface ToastAction {
  label: string;
  onClick: () => void;
}

function installBridge(answers: Record<string, () => Promise<unknown>>) {
  const invoke = vi.fn((command: string) => answers[command]?.() ?? Promise.reject(new Error(`unexpected ${command}`)));
  const bridge: TulporHostBridge = { invoke, listen: vi.fn(() => () => undefined) };
  window.__TULPOR_HOST__ = bridge;
  return invoke;
}

function offeredAction(): ToastAction {
  const options = toast.info.mock.calls[0]?.[1] as { action: ToastAction } | undefined;
  if (!options) throw new Error("no update offer was shown");
  return options.action;
}

let warn: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  delete window.__TULPOR_HOST__;
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe("update check", () => {
  it("does nothing in a plain browser", async () => {
    await checkForUpdates();
    expect(toast.info).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it.each([
    { name: "no update", answer: () => Promise.resolve(null), warning: undefined },
    { name: "a failed check", answer: () => Promise.reject(new Error("network down")), warning: "network down" },
    { name: "an offer without a version", answer: () => Promise.resolve({ notes: "x" }), warning: "the update offer has no version" },
  ])("shows nothing for $name", async ({ answer, warning }) => {
    installBridge({ "updater.check": answer });
    await checkForUpdates();
    expect(toast.info).not.toHaveBeenCalled();
    if (warning) expect(warn).toHaveBeenCalledExactlyOnceWith("[update] check failed", warning);
    else expect(warn).not.toHaveBeenCalled();
  });

  it("offers the update until dismissed and installs only on request, then restarts", async () => {
    const invoke = installBridge({
      "updater.check": () => Promise.resolve({ version: "0.2.0" }),
      "updater.download_and_install": () => Promise.resolve(null),
      "process.restart": () => Promise.resolve(null),
    });
    await checkForUpdates();
    expect(toast.info).toHaveBeenCalledWith("Yangi versiya mavjud (0.2.0)", expect.objectContaining({
      description: "Qulay paytda yangilang — ilova qayta ishga tushadi.",
      duration: Number.POSITIVE_INFINITY,
    }));
    expect(invoke.mock.calls.map(([command]) => command)).toEqual(["updater.check"]);

    const action = offeredAction();
    expect(action.label).toBe("Yangilash");
    action.onClick();
    await vi.waitFor(() => expect(invoke).toHaveBeenCalledWith("process.restart", undefined));
    expect(invoke.mock.calls.map(([command]) => command)).toEqual(["updater.check", "updater.download_and_install", "process.restart"]);
    expect(toast.loading).toHaveBeenCalledWith("Yangilanmoqda…");
    expect(toast.success).toHaveBeenCalledWith("Yangilandi — qayta ishga tushmoqda…", { id: "toast-1" });
  });

  it("shows the download's progress in the same toast and stops listening afterwards", async () => {
    const handlers = new Map<string, (payload: unknown) => void>();
    const unlisten = vi.fn();
    const progress = [
      { downloaded: 0, total: null },
      { downloaded: 250, total: 1000 },
      { downloaded: 259, total: 1000 },
      { downloaded: 1000, total: 1000 },
    ];
    const bridge: TulporHostBridge = {
      invoke: vi.fn((command: string) => {
        if (command === "updater.check") return Promise.resolve({ version: "0.2.0" });
        if (command === "updater.download_and_install") {
          for (const p of progress) handlers.get("updater.progress")?.(p);
          return Promise.resolve(null);
        }
        return Promise.resolve(null);
      }),
      listen: vi.fn((event: string, handler: (payload: unknown) => void) => {
        handlers.set(event, handler);
        return unlisten;
      }),
    };
    window.__TULPOR_HOST__ = bridge;
    await checkForUpdates();
    offeredAction().onClick();
    await vi.waitFor(() => expect(toast.success).toHaveBeenCalled());
    // An unknown size shows no figure; each whole percent once.
    expect(toast.loading.mock.calls).toEqual([
      ["Yangilanmoqda…"],
      ["Yangilanmoqda… 25%", { id: "toast-1" }],
      ["Yangilanmoqda… 100%", { id: "toast-1" }],
    ]);
    await vi.waitFor(() => expect(unlisten).toHaveBeenCalledOnce());
  });

  it("reports a failed installation in the same toast and does not restart", async () => {
    const invoke = installBridge({
      "updater.check": () => Promise.resolve({ version: "0.2.0" }),
      "updater.download_and_install": () => Promise.reject(new Error("signature mismatch")),
    });
    await checkForUpdates();
    offeredAction().onClick();
    await vi.waitFor(() => expect(toast.error).toHaveBeenCalled());
    expect(toast.error).toHaveBeenCalledWith("Yangilashda xato. Keyinroq urinib ko'ring.", { id: "toast-1" });
    expect(warn).toHaveBeenCalledExactlyOnceWith("[update] install failed", "signature mismatch");
    expect(invoke).not.toHaveBeenCalledWith("process.restart", undefined);
  });
});
