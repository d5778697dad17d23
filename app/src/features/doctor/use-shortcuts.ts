import type { QueueStatus } from "@tulpor/api-client";
import { useEffect, useRef } from "react";
import { shortcutAction, type ShortcutAction } from "./shortcuts";

/** Listens for the queue shortcuts while the workspace is shown and a doctor is chosen. */
export function useShortcuts(enabled: boolean, currentStatus: QueueStatus | null, onAction: (action: ShortcutAction) => void): void {
  const latest = useRef({ currentStatus, onAction });
  useEffect(() => {
    latest.current = { currentStatus, onAction };
  });
  useEffect(() => {
    if (!enabled) return;
    const listener = (event: KeyboardEvent) => {
      if (event.repeat) return;
      const action = shortcutAction(event, latest.current.currentStatus);
      if (action === null) return;
      event.preventDefault();
      latest.current.onAction(action);
    };
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, [enabled]);
}
