import type { ThermalPrinter } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { applyPreset, canSavePrinter, newPrinterForm, printerBody, printerSummary, type PrinterForm } from "./printer-form";
import { PRINTER_PRESETS, getPresetByKey } from "./printer-presets";

const form = (fields: Partial<PrinterForm>): PrinterForm => ({ ...newPrinterForm(), ...fields });

describe("presets", () => {
  it("are the eleven models in their order, three recommended, looked up by key", () => {
    expect(PRINTER_PRESETS.map((p) => p.key)).toEqual([
      "epson_tm_t20iii",
      "epson_tm_t20x",
      "xprinter_xp_n160ii",
      "xprinter_xp_t80a",
      "xprinter_xp_q800",
      "xprinter_xp_58iih",
      "rongta_rp80",
      "rongta_rp58",
      "bixolon_srp350iii",
      "goojprt_pt210",
      "universal_80",
    ]);
    expect(PRINTER_PRESETS.filter((p) => p.recommended).map((p) => p.key)).toEqual(["epson_tm_t20iii", "epson_tm_t20x", "xprinter_xp_n160ii"]);
    expect(getPresetByKey("nope")).toBeUndefined();
  });

  it.each([
    {
      name: "XP-58IIH on a named form keeps the name: 58 mm, no cutter, USB 1fc9/2016",
      start: form({ name: "Navbat printeri", ip_address: "10.0.0.5", has_cutter: true }),
      key: "xprinter_xp_58iih",
      expect: { name: "Navbat printeri", paper_width_mm: 58, has_cutter: false, connection_type: "usb", usb_vendor_id: "1fc9", usb_product_id: "2016", ip_address: "10.0.0.5" },
    },
    {
      name: "a preset without USB ids names an empty form and leaves typed ids",
      start: form({ usb_vendor_id: "abcd" }),
      key: "xprinter_xp_n160ii",
      expect: { name: "Xprinter XP-N160II", connection_type: "lan", usb_vendor_id: "abcd", encoding: "CP1251", port: "9100" },
    },
  ])("$name", ({ start, key, expect: fields }) => {
    const preset = getPresetByKey(key);
    if (!preset) throw new Error(key);
    expect(applyPreset(start, preset)).toMatchObject({ ...fields, preset_key: key });
  });
});

describe("saving", () => {
  it.each([
    { name: "no name", fields: { ip_address: "10.0.0.5" }, ok: false },
    { name: "LAN without an address", fields: { name: "Kassa" }, ok: false },
    { name: "LAN with an address", fields: { name: "Kassa", ip_address: "10.0.0.5" }, ok: true },
    { name: "USB without ids", fields: { name: "USB", connection_type: "usb" as const }, ok: true },
  ])("$name: can save = $ok", ({ fields, ok }) => {
    expect(canSavePrinter(form(fields))).toBe(ok);
  });

  it.each([
    {
      name: "LAN sends the address and a numeric port, no USB/BT fields, no empty location or preset",
      fields: { name: " Kassa ", ip_address: " 10.0.0.5 ", port: "9101", usb_vendor_id: "04b8", bt_mac: "AA:BB:CC:DD:EE:FF" },
      body: { name: "Kassa", connection_type: "lan", ip_address: "10.0.0.5", port: 9101, paper_width_mm: 80, is_default: false, has_cutter: false, has_cash_drawer: false, purpose: "receipt", encoding: "CP1251" },
    },
    {
      name: "USB sends only the given ids; an unreadable port becomes 9100",
      fields: { name: "USB", connection_type: "usb" as const, ip_address: "10.0.0.5", port: "abc", usb_vendor_id: "04b8", location: "Dorixona", preset_key: "rongta_rp58" },
      body: { name: "USB", connection_type: "usb", port: 9100, usb_vendor_id: "04b8", location: "Dorixona", preset_key: "rongta_rp58", paper_width_mm: 80, is_default: false, has_cutter: false, has_cash_drawer: false, purpose: "receipt", encoding: "CP1251" },
    },
    {
      name: "Bluetooth sends the MAC",
      fields: { name: "BT", connection_type: "bluetooth" as const, bt_mac: "AA:BB:CC:DD:EE:FF", is_default: true, purpose: "queue" as const },
      body: { name: "BT", connection_type: "bluetooth", port: 9100, bt_mac: "AA:BB:CC:DD:EE:FF", paper_width_mm: 80, is_default: true, has_cutter: false, has_cash_drawer: false, purpose: "queue", encoding: "CP1251" },
    },
  ])("$name", ({ fields, body }) => {
    expect(printerBody(form(fields))).toEqual(body);
  });

  it("summarises a row as type · address:port · width · location", () => {
    const p = { connection_type: "lan", ip_address: "10.0.0.5", port: 9100, paper_width_mm: 80, location: "Kassa" } as ThermalPrinter;
    expect(printerSummary(p)).toBe("LAN · 10.0.0.5:9100 · 80mm · Kassa");
    expect(printerSummary({ ...p, connection_type: "usb", ip_address: null, location: null, paper_width_mm: 58 })).toBe("USB · 58mm");
  });
});
