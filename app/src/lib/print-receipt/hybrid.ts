import type { PrintersGroup, ThermalPrinter } from "@tulpor/api-client";
import { toast } from "sonner";
import { errorText } from "../error-text";
import { invoke, isDesktopHost } from "../platform";
import { printReceipt } from "./print-receipt";
import { getDesktopPrinterName, getReceiptWidth } from "./settings-store";
import type { PrintoutKind, PrintResult, ReceiptSettings, ThermalReceiptContent } from "./types";

/** The part of the service client the network path uses. */
export type ServerPrinters = Pick<PrintersGroup, "list" | "print">;

/** A printer the server can print to on its own: the default, active, networked one with an address. */
function printsOverNetwork(printer: ThermalPrinter): boolean {
  return printer.is_default && printer.is_active && printer.connection_type === "lan" && Boolean(printer.ip_address?.trim());
}

/** Stored printer names already reported missing in this page's life: each is shown once. */
const reportedMissing = new Set<string>();

/**
 * The host's "Printer topilmadi: <name>" for a stored choice that no longer exists (the printer
 * was removed or renamed): the desk sees it once, then every print quietly takes the next path.
 */
function reportMissingPrinter(printerName: string, message: string): void {
  if (!message.startsWith("Printer topilmadi") || reportedMissing.has(printerName)) return;
  reportedMissing.add(printerName);
  toast.warning(message);
}

/** The desktop host's own printer: true when it printed. */
async function printOnDesktop(content: ThermalReceiptContent): Promise<boolean> {
  if (!isDesktopHost()) return false;
  const printerName = getDesktopPrinterName();
  if (printerName === "") return false;
  try {
    await invoke("print_thermal", { printerName, content, paperWidth: getReceiptWidth() });
    return true;
  } catch (error) {
    const message = errorText(error);
    console.warn("[print] Desktop native print failed, fallback:", message);
    reportMissingPrinter(printerName, message);
    return false;
  }
}

/** The clinic's network printer through the server: the job id when it printed. */
async function printOverNetwork(
  printers: ServerPrinters,
  content: ThermalReceiptContent,
  kind: PrintoutKind,
): Promise<{ jobId: string } | null> {
  try {
    const list = await printers.list();
    if (!list.some(printsOverNetwork)) return null;
    const answer = await printers.print({ kind, content });
    return { jobId: answer.job_id };
  } catch (error) {
    console.warn("[print] LAN print failed, fallback to browser:", errorText(error));
    return null;
  }
}

/**
 * Prints a receipt by the first path that works: the desktop host's printer (silent), the
 * clinic's network printer through the server (silent), then the browser's print dialog with
 * `fallbackHtml`. Never rejects; the result names the path taken.
 */
export async function printThroughPaths(
  printers: ServerPrinters,
  content: ThermalReceiptContent,
  fallbackHtml: string,
  kind: PrintoutKind,
  fallbackSettings?: Partial<ReceiptSettings>,
): Promise<PrintResult> {
  if (await printOnDesktop(content)) return { method: "desktop" };
  const network = await printOverNetwork(printers, content, kind);
  if (network) return { method: "lan", jobId: network.jobId };
  try {
    printReceipt(fallbackHtml, fallbackSettings);
  } catch (error) {
    console.error("Print xato:", errorText(error));
  }
  return { method: "browser" };
}
