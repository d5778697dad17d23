import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { RECEIPT_STORAGE_KEYS } from "../../../lib/print-receipt";
import { ReceiptPrinterPage } from "./receipt-printer-page";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn(), warning: vi.fn() } }));
const api = vi.hoisted(() => ({ get: vi.fn(), printers: { saveReceiptSettings: vi.fn() } }));
vi.mock("../../../lib/api", () => ({ api }));
const printReceipt = vi.hoisted(() => vi.fn());
vi.mock("../../../lib/print-receipt/print-receipt", () => ({ printReceipt }));

const STORED = { brand_name: "SHIFO", footer_note: "Rahmat!", show_doctor: true, paper_width: "80mm" };

function renderPage() {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <ReceiptPrinterPage />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  localStorage.clear();
  printReceipt.mockReset();
  api.get.mockReset().mockResolvedValue({ clinic: { name: "Shifo Nur", receipt_settings: STORED } });
  api.printers.saveReceiptSettings.mockReset().mockImplementation((record: object) => Promise.resolve({ receipt_settings: record }));
});

// The first render loads the page's whole module tree, slow on a busy machine.
describe("the receipt printer page", { timeout: 30_000 }, () => {
  it("test-prints the unsaved form without writing it into this computer's settings", async () => {
    localStorage.setItem(RECEIPT_STORAGE_KEYS.clinic, JSON.stringify(STORED));
    renderPage();
    await waitFor(() => expect(screen.getByLabelText<HTMLInputElement>("Brend nom (chek ustida)").value).toBe("SHIFO"));
    fireEvent.change(screen.getByLabelText("Brend nom (chek ustida)"), { target: { value: "SINOV BREND" } });
    fireEvent.click(screen.getByLabelText("Shifokor ismi"));
    fireEvent.click(screen.getByRole("button", { name: "58mm" }));
    fireEvent.click(screen.getByRole("button", { name: "Sinov chek (joriy sozlamalar)" }));

    expect(printReceipt).toHaveBeenCalledOnce();
    const [html, settings] = printReceipt.mock.calls[0] as [string, Record<string, unknown>];
    expect(settings).toMatchObject({ brand_name: "SINOV BREND", show_doctor: false, paper_width: "58mm" });
    expect(html).toContain("Shifo Nur");
    expect(html).toContain("Test Bemor");
    expect(html).not.toContain("Soliev D.");
    // What this computer prints with stays what was saved.
    expect(JSON.parse(localStorage.getItem(RECEIPT_STORAGE_KEYS.clinic) ?? "{}")).toEqual(STORED);
    expect(localStorage.getItem(RECEIPT_STORAGE_KEYS.width)).toBeNull();
    expect(api.printers.saveReceiptSettings).not.toHaveBeenCalled();
  });

  it("saves the whole record with emptied texts as null, then caches it", async () => {
    renderPage();
    await waitFor(() => expect(screen.getByLabelText<HTMLInputElement>("Brend nom (chek ustida)").value).toBe("SHIFO"));
    fireEvent.change(screen.getByLabelText("Pastdagi izoh (chek oxirida)"), { target: { value: "   " } });
    fireEvent.change(screen.getByLabelText("Shior"), { target: { value: " Sog'liq " } });
    fireEvent.click(screen.getByRole("button", { name: "Saqlash" }));
    await waitFor(() => expect(api.printers.saveReceiptSettings).toHaveBeenCalledOnce());
    const sent = api.printers.saveReceiptSettings.mock.calls[0]?.[0] as Record<string, unknown>;
    expect(Object.keys(sent).sort()).toHaveLength(16);
    expect(sent).toMatchObject({ footer_note: null, slogan: "Sog'liq", brand_name: "SHIFO", font_size: 12, qr_enabled: false });
    await waitFor(() => expect(JSON.parse(localStorage.getItem(RECEIPT_STORAGE_KEYS.clinic) ?? "{}")).toMatchObject({ slogan: "Sog'liq", footer_note: null }));
  });
});
