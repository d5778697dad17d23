import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { printA4Document } from "./print-a4";
import { printReceipt } from "./print-receipt";
import { setReceiptSettingsCache } from "./settings-store";

function frame(): HTMLIFrameElement {
  const found = document.querySelector("iframe");
  if (!found) throw new Error("no print frame in the page");
  return found;
}

/** Replaces the frame's print with a spy (jsdom has no print dialog). */
function spyOnFramePrint(impl: () => void = () => undefined) {
  const view = frame().contentWindow;
  if (!view) throw new Error("the print frame has no window");
  vi.spyOn(view, "focus").mockImplementation(() => undefined);
  return vi.spyOn(view, "print").mockImplementation(impl);
}

let alert: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
  alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  localStorage.clear();
  document.body.innerHTML = "";
});

describe("printReceipt", () => {
  it("writes the receipt document into a hidden frame, prints it once and removes the frame", async () => {
    setReceiptSettingsCache({ paper_width: "58mm", brand_name: "SHIFO & Co", slogan: "Salomat <bo'ling>", footer_note: "Rahmat!", font_size: 10 });
    printReceipt("<div class=\"row\">tana</div>");

    const hidden = frame();
    expect(hidden.getAttribute("aria-hidden")).toBe("true");
    expect(hidden.style.visibility).toBe("hidden");
    const doc = hidden.contentDocument;
    expect(doc?.title).toBe("Chek");
    expect(doc?.body.innerHTML).toBe(
      `<div class="center brand">SHIFO &amp; Co</div><div class="center muted slogan small">Salomat &lt;bo'ling&gt;</div>` +
        `<div class="row">tana</div><div class="center muted small">Rahmat!</div>`,
    );
    const css = doc?.querySelector("style")?.textContent ?? "";
    expect(css).toContain("size: 58mm auto");
    expect(css).toContain("width: 48mm");
    expect(css).toContain(".small { font-size: 8px; }");
    expect(css).toContain(".big { font-size: 24px; font-weight: 900; }");

    const print = spyOnFramePrint();
    hidden.dispatchEvent(new Event("load"));
    await vi.advanceTimersByTimeAsync(16 + 249);
    expect(print).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(print).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(999);
    expect(hidden.isConnected).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(hidden.isConnected).toBe(false);
    // The safety timer finds the job done.
    await vi.advanceTimersByTimeAsync(5000);
    expect(print).toHaveBeenCalledOnce();
    expect(alert).not.toHaveBeenCalled();
  });

  it("prints from the safety timer when the frame never reports its load", async () => {
    printReceipt("<div>tana</div>");
    const print = spyOnFramePrint();
    await vi.advanceTimersByTimeAsync(2000 + 16 + 249);
    expect(print).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(print).toHaveBeenCalledOnce();
  });

  it("draws the QR block in the page (no outside address), and waits longer for it", async () => {
    setReceiptSettingsCache({ qr_enabled: true, qr_text: "https://t.me/shifo?a=1&b=2", qr_size_mm: 25, footer_note: null });
    printReceipt("<div>tana</div>");
    const doc = frame().contentDocument;
    const svg = doc?.querySelector("svg.qr");
    expect([svg?.getAttribute("width"), svg?.getAttribute("height"), svg?.querySelector("title")?.textContent]).toEqual(["95", "95", "QR"]);
    // The dark modules are drawn as one path; nothing in the document points anywhere.
    expect(svg?.querySelectorAll("path").length).toBeGreaterThan(0);
    expect(doc?.querySelectorAll("img, [src], [href]")).toHaveLength(0);
    expect(doc?.documentElement.outerHTML).not.toContain("t.me");

    const print = spyOnFramePrint();
    frame().dispatchEvent(new Event("load"));
    await vi.advanceTimersByTimeAsync(16 + 799);
    expect(print).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(print).toHaveBeenCalledOnce();
  });

  it("prints no QR block when the QR code is enabled without a text", () => {
    setReceiptSettingsCache({ qr_enabled: true, qr_text: null });
    printReceipt("<div>tana</div>");
    expect(frame().contentDocument?.querySelector("svg")).toBeNull();
    expect(frame().contentDocument?.querySelectorAll(".line")).toHaveLength(0);
  });

  it("applies the override over the stored settings, with fallbacks for unknown values", () => {
    setReceiptSettingsCache({ font_family: "serif_georgia" });
    printReceipt("<div>tana</div>", { paper_width: "80mm", font_weight: "heavy" as never, font_size: 0, brand_name: "DORIXONA" });
    const doc = frame().contentDocument;
    const css = doc?.querySelector("style")?.textContent ?? "";
    expect(css).toContain("width: 72mm");
    expect(css).toContain("font-family: Georgia, 'Times New Roman', serif; font-size: 12px; font-weight: 400;");
    expect(doc?.querySelector(".brand")?.textContent).toBe("DORIXONA");
  });

  it("tells the user to print by hand when the print dialog cannot be opened", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    printReceipt("<div>tana</div>");
    spyOnFramePrint(() => {
      throw new Error("blocked");
    });
    frame().dispatchEvent(new Event("load"));
    await vi.advanceTimersByTimeAsync(300);
    expect(error).toHaveBeenCalledExactlyOnceWith("Print xato:", "blocked");
    expect(alert).toHaveBeenCalledExactlyOnceWith("Chop etish xato berdi. Brauzeringizdan Ctrl+P bilan urinib ko'ring.");
    await vi.advanceTimersByTimeAsync(1000);
    expect(document.querySelector("iframe")).toBeNull();
  });
});

describe("printA4Document", () => {
  it("prints on an A4 page with the escaped title", async () => {
    printA4Document("<div class=\"head\">nusxa</div>", `Chek "A&B"`);
    const doc = frame().contentDocument;
    expect(doc?.title).toBe(`Chek "A&B"`);
    expect(doc?.head.innerHTML).toContain("<title>Chek \"A&amp;B\"</title>");
    expect(doc?.querySelector("style")?.textContent).toContain("@page { size: A4; margin: 16mm; }");
    const print = spyOnFramePrint();
    frame().dispatchEvent(new Event("load"));
    await vi.advanceTimersByTimeAsync(16 + 250);
    expect(print).toHaveBeenCalledOnce();
  });

  it("has its own failure texts", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    printA4Document("<div>nusxa</div>");
    spyOnFramePrint(() => {
      throw new Error("blocked");
    });
    frame().dispatchEvent(new Event("load"));
    await vi.advanceTimersByTimeAsync(300);
    expect(error).toHaveBeenCalledExactlyOnceWith("A4 print xato:", "blocked");
    expect(alert).toHaveBeenCalledExactlyOnceWith("Chop etish xato. Ctrl+P bilan urinib ko'ring.");
  });
});
