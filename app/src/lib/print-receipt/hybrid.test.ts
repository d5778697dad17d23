import type { ThermalPrinter } from "@tulpor/api-client";
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from "vitest";
import type { TulporHostBridge } from "../platform";
import { printThroughPaths, type ServerPrinters } from "./hybrid";
import { RECEIPT_STORAGE_KEYS } from "./settings-store";
import type { ThermalReceiptContent } from "./types";

const printReceipt = vi.hoisted(() => vi.fn());
vi.mock("./print-receipt", () => ({ printReceipt }));
const apiPrinters = vi.hoisted(() => ({ list: vi.fn(), print: vi.fn() }));
vi.mock("../api", () => ({ api: { printers: apiPrinters } }));

const toastWarning = vi.hoisted(() => vi.fn());
vi.mock("sonner", () => ({ toast: { warning: toastWarning } }));

const { printReceiptHybrid } = await import("./index");

const content: ThermalReceiptContent = {
  header: "Shifo Med",
  title: "TO'LOV CHEKI",
  lines: [{ text: "Bemor: Karimov Aziz" }],
  items: [{ name: "Konsultatsiya", qty: 1, amount: 150000 }],
  total_uzs: 150000,
  paid_uzs: 150000,
  cut: true,
};
const FALLBACK_HTML = "<div>chek</div>";

function printer(fields: Partial<ThermalPrinter>): ThermalPrinter {
  return {
    id: "p1",
    name: "Kassa",
    connection_type: "lan",
    ip_address: "192.168.1.50",
    port: 9100,
    usb_vendor_id: null,
    usb_product_id: null,
    bt_mac: null,
    bt_name: null,
    paper_width_mm: 80,
    is_default: true,
    is_active: true,
    location: null,
    has_cutter: true,
    has_cash_drawer: false,
    purpose: "receipt",
    preset_key: null,
    encoding: "UTF-8",
    ...fields,
  };
}

interface FakeClient extends ServerPrinters {
  list: Mock<ServerPrinters["list"]>;
  print: Mock<ServerPrinters["print"]>;
}

function fakeClient(printers: ThermalPrinter[] | Error, printAnswer: Error | null = null): FakeClient {
  return {
    list: vi.fn(() => (printers instanceof Error ? Promise.reject(printers) : Promise.resolve(printers))),
    print: vi.fn(() =>
      printAnswer ? Promise.reject(printAnswer) : Promise.resolve({ ok: true, job_id: "job-9", status: "sent" }),
    ),
  };
}

function installBridge(printThermal: () => Promise<unknown>): Mock<TulporHostBridge["invoke"]> {
  const invoke = vi.fn((command: string) => (command === "print_thermal" ? printThermal() : Promise.reject(new Error(command))));
  window.__TULPOR_HOST__ = { invoke, listen: vi.fn(() => () => undefined) };
  return invoke;
}

let warn: Mock<typeof console.warn>;
beforeEach(() => {
  warn = vi.spyOn(console, "warn").mockImplementation(() => undefined);
});
afterEach(() => {
  delete window.__TULPOR_HOST__;
  localStorage.clear();
  vi.clearAllMocks();
  vi.restoreAllMocks();
});

describe("desktop path", () => {
  it("prints on the chosen printer at the stored paper width, without asking the server", async () => {
    localStorage.setItem(RECEIPT_STORAGE_KEYS.desktopPrinter, "Kassa_58");
    localStorage.setItem(RECEIPT_STORAGE_KEYS.width, "58mm");
    const invoke = installBridge(() => Promise.resolve(null));
    const client = fakeClient([printer({})]);

    await expect(printThroughPaths(client, content, FALLBACK_HTML, "receipt")).resolves.toEqual({ method: "desktop" });
    expect(invoke).toHaveBeenCalledExactlyOnceWith("print_thermal", { printerName: "Kassa_58", content, paperWidth: "58mm" });
    expect(client.list).not.toHaveBeenCalled();
    expect(printReceipt).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it("uses the clinic-wide width even when the pharmacy's settings are the fallback", async () => {
    localStorage.setItem(RECEIPT_STORAGE_KEYS.desktopPrinter, "Kassa_80");
    localStorage.setItem(RECEIPT_STORAGE_KEYS.width, "60mm");
    const invoke = installBridge(() => Promise.resolve(null));
    await printThroughPaths(fakeClient([]), content, FALLBACK_HTML, "receipt", { paper_width: "58mm" });
    expect(invoke).toHaveBeenCalledWith("print_thermal", expect.objectContaining({ paperWidth: "80mm" }));
  });

  it("falls through to the network printer when the desktop print fails", async () => {
    localStorage.setItem(RECEIPT_STORAGE_KEYS.desktopPrinter, "Removed");
    installBridge(() => Promise.reject(new Error("Printer topilmadi: Removed")));
    const client = fakeClient([printer({})]);

    await expect(printThroughPaths(client, content, FALLBACK_HTML, "queue_ticket")).resolves.toEqual({ method: "lan", jobId: "job-9" });
    expect(warn).toHaveBeenCalledExactlyOnceWith("[print] Desktop native print failed, fallback:", "Printer topilmadi: Removed");
    expect(client.print).toHaveBeenCalledExactlyOnceWith({ kind: "queue_ticket", content });
  });

  it("tells the desk once that a stored printer is gone, and falls back on every print", async () => {
    localStorage.setItem(RECEIPT_STORAGE_KEYS.desktopPrinter, "Eski_kassa");
    installBridge(() => Promise.reject(new Error("Printer topilmadi: Eski_kassa")));
    const client = fakeClient([printer({})]);
    for (let i = 0; i < 3; i++) {
      await expect(printThroughPaths(client, content, FALLBACK_HTML, "receipt")).resolves.toEqual({ method: "lan", jobId: "job-9" });
    }
    expect(toastWarning).toHaveBeenCalledExactlyOnceWith("Printer topilmadi: Eski_kassa");
    // Any other refusal of the host is no reason to tell the desk.
    localStorage.setItem(RECEIPT_STORAGE_KEYS.desktopPrinter, "Band");
    installBridge(() => Promise.reject(new Error("Chop etishda xato: cupsCreateJob failed: stopped")));
    await printThroughPaths(client, content, FALLBACK_HTML, "receipt");
    expect(toastWarning).toHaveBeenCalledOnce();
  });

  it("falls through to the print dialog when the desktop and network prints both fail", async () => {
    localStorage.setItem(RECEIPT_STORAGE_KEYS.desktopPrinter, "Removed");
    installBridge(() => Promise.reject(new Error("Printer topilmadi: Removed")));
    const client = fakeClient([printer({})], new Error("Printer javob bermadi"));

    await expect(printThroughPaths(client, content, FALLBACK_HTML, "receipt", { font_size: 14 })).resolves.toEqual({ method: "browser" });
    expect(warn.mock.calls).toEqual([
      ["[print] Desktop native print failed, fallback:", "Printer topilmadi: Removed"],
      ["[print] LAN print failed, fallback to browser:", "Printer javob bermadi"],
    ]);
    expect(printReceipt).toHaveBeenCalledExactlyOnceWith(FALLBACK_HTML, { font_size: 14 });
  });

  it.each([
    { name: "no printer chosen", stored: null },
    { name: "an empty printer name", stored: "" },
  ])("with $name tries the network exactly as a browser does", async ({ stored }) => {
    if (stored !== null) localStorage.setItem(RECEIPT_STORAGE_KEYS.desktopPrinter, stored);
    const invoke = installBridge(() => Promise.resolve(null));
    const client = fakeClient([printer({})]);

    await expect(printThroughPaths(client, content, FALLBACK_HTML, "receipt")).resolves.toEqual({ method: "lan", jobId: "job-9" });
    expect(invoke).not.toHaveBeenCalled();
    expect(warn).not.toHaveBeenCalled();
  });

  it("is not tried in a plain browser, whatever printer name is stored", async () => {
    localStorage.setItem(RECEIPT_STORAGE_KEYS.desktopPrinter, "Kassa_58");
    const client = fakeClient([printer({})]);
    await expect(printThroughPaths(client, content, FALLBACK_HTML, "receipt")).resolves.toEqual({ method: "lan", jobId: "job-9" });
  });
});

describe("network path", () => {
  it.each([
    { name: "a default active LAN printer with an address", printers: [printer({})], method: "lan" },
    { name: "one qualifying printer among others", printers: [printer({ id: "u", connection_type: "usb", ip_address: null }), printer({ is_default: true })], method: "lan" },
    { name: "no printers", printers: [], method: "browser" },
    { name: "a default USB printer", printers: [printer({ connection_type: "usb", ip_address: null })], method: "browser" },
    { name: "a LAN printer that is not the default", printers: [printer({ is_default: false })], method: "browser" },
    { name: "an inactive default LAN printer", printers: [printer({ is_active: false })], method: "browser" },
    { name: "a default LAN printer without an address", printers: [printer({ ip_address: null })], method: "browser" },
    { name: "a default LAN printer with a blank address", printers: [printer({ ip_address: " " })], method: "browser" },
  ])("$name → $method", async ({ printers, method }) => {
    const client = fakeClient(printers);
    const result = await printThroughPaths(client, content, FALLBACK_HTML, "receipt");
    expect(result.method).toBe(method);
    expect(client.print).toHaveBeenCalledTimes(method === "lan" ? 1 : 0);
    expect(printReceipt).toHaveBeenCalledTimes(method === "browser" ? 1 : 0);
    // No qualifying printer is no failure: nothing is logged.
    expect(warn).not.toHaveBeenCalled();
  });

  it("sends the kind and the document without a printer id, and answers the job id", async () => {
    const client = fakeClient([printer({})]);
    await expect(printThroughPaths(client, content, FALLBACK_HTML, "other")).resolves.toEqual({ method: "lan", jobId: "job-9" });
    expect(client.print.mock.calls[0]?.[0]).toStrictEqual({ kind: "other", content });
  });

  it("falls back to the print dialog when listing fails", async () => {
    const client = fakeClient(new Error("Tarmoq xatosi"));
    await expect(printThroughPaths(client, content, FALLBACK_HTML, "receipt")).resolves.toEqual({ method: "browser" });
    expect(warn).toHaveBeenCalledExactlyOnceWith("[print] LAN print failed, fallback to browser:", "Tarmoq xatosi");
    expect(client.print).not.toHaveBeenCalled();
    expect(printReceipt).toHaveBeenCalledExactlyOnceWith(FALLBACK_HTML, undefined);
  });

  it("lists the printers on every call", async () => {
    const client = fakeClient([printer({})]);
    await printThroughPaths(client, content, FALLBACK_HTML, "receipt");
    await printThroughPaths(client, content, FALLBACK_HTML, "receipt");
    expect(client.list).toHaveBeenCalledTimes(2);
  });
});

describe("browser path", () => {
  it("never rejects, even when the print frame cannot be made", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    printReceipt.mockImplementationOnce(() => {
      throw new Error("no document");
    });
    await expect(printThroughPaths(fakeClient([]), content, FALLBACK_HTML, "receipt")).resolves.toEqual({ method: "browser" });
    expect(error).toHaveBeenCalledWith("Print xato:", "no document");
  });
});

describe("printReceiptHybrid", () => {
  it("prints through the clinic's client with the kind \"receipt\" unless told otherwise", async () => {
    apiPrinters.list.mockResolvedValue([printer({})]);
    apiPrinters.print.mockResolvedValue({ ok: true, job_id: "job-1", status: "sent" });
    await expect(printReceiptHybrid(content, FALLBACK_HTML)).resolves.toEqual({ method: "lan", jobId: "job-1" });
    expect(apiPrinters.print).toHaveBeenCalledExactlyOnceWith({ kind: "receipt", content });
  });
});
