import type { QueueStatus } from "@tulpor/api-client";

export type ShortcutAction = "next" | "accept" | "complete";

/** The parts of a key press a shortcut looks at. */
export interface KeyPress {
  key: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  target: EventTarget | null;
}

/** True while the focus is where keys are typed as text. */
function typingIn(target: EventTarget | null): boolean {
  if (typeof HTMLElement === "undefined" || !(target instanceof HTMLElement)) return false;
  if (target.isContentEditable) return true;
  const tag = target.tagName;
  return tag === "INPUT" || tag === "TEXTAREA" || tag === "SELECT";
}

/**
 * The queue action of a key: N calls the next patient, A accepts the current patient while called,
 * C completes it while being served. Keys typed into a field and keys with Alt, Ctrl or Meta
 * held are not shortcuts.
 */
export function shortcutAction(press: KeyPress, currentStatus: QueueStatus | null): ShortcutAction | null {
  if (press.altKey || press.ctrlKey || press.metaKey || typingIn(press.target)) return null;
  switch (press.key.toLowerCase()) {
    case "n":
      return "next";
    case "a":
      return currentStatus === "called" ? "accept" : null;
    case "c":
      return currentStatus === "serving" ? "complete" : null;
    default:
      return null;
  }
}
