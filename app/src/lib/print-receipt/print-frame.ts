import { errorText } from "../error-text";

/** How a hidden-frame printout behaves; the receipt and the A4 page differ only in these. */
export interface PrintFrameOptions {
  /** Wait after the frame has loaded (and one animation frame), before the print dialog opens. */
  delayMs: number;
  /** Console label and alert text when opening the print dialog throws. */
  errorLabel: string;
  errorAlert: string;
}

/** The frame is removed this long after its print dialog was opened. */
const REMOVE_AFTER_MS = 1000;
/** Runs the printing again if the frame's load event has not done it by then. */
const SAFETY_AFTER_MS = 2000;

export const NO_FRAME_ALERT = "Chop etish ramkasi yaratilmadi.";

function hiddenFrame(): HTMLIFrameElement {
  const frame = document.createElement("iframe");
  frame.setAttribute("aria-hidden", "true");
  frame.setAttribute("tabindex", "-1");
  Object.assign(frame.style, {
    position: "fixed",
    right: "0",
    bottom: "0",
    width: "0",
    height: "0",
    border: "0",
    visibility: "hidden",
  });
  return frame;
}

/**
 * Prints a complete HTML document through a hidden frame: the browser's print dialog. The frame
 * is removed 1 s after the dialog was opened (also when opening it failed).
 */
export function printInHiddenFrame(documentHtml: string, options: PrintFrameOptions): void {
  const frame = hiddenFrame();
  document.body.appendChild(frame);
  const doc = frame.contentDocument ?? frame.contentWindow?.document ?? null;
  if (!doc) {
    frame.remove();
    window.alert(NO_FRAME_ALERT);
    return;
  }

  let started = false;
  const print = () => {
    if (started || !frame.isConnected) return;
    started = true;
    requestAnimationFrame(() => {
      window.setTimeout(() => {
        try {
          const view = frame.contentWindow;
          if (!view) throw new Error("the print frame has no window");
          view.focus();
          view.print();
        } catch (error) {
          console.error(options.errorLabel, errorText(error));
          window.alert(options.errorAlert);
        } finally {
          window.setTimeout(() => frame.remove(), REMOVE_AFTER_MS);
        }
      }, options.delayMs);
    });
  };

  frame.addEventListener("load", print);
  doc.open();
  // The frame's own blank document is written whole, so it is ready at once and shares the page's origin.
  // eslint-disable-next-line @typescript-eslint/no-deprecated
  doc.write(documentHtml);
  doc.close();
  window.setTimeout(print, SAFETY_AFTER_MS);
}
