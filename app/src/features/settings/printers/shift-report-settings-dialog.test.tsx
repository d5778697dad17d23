import { fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { SHIFT_REPORT_SETTINGS_KEY, defaultShiftReportSettings, type ShiftReportSettings } from "../../../lib/shift-report";
import { ShiftReportSettingsCard } from "./shift-report-settings-card";
import { clampSlider } from "./shift-report-settings-dialog";

vi.mock("sonner", () => ({ toast: { error: vi.fn(), success: vi.fn() } }));
const printShiftReport = vi.hoisted(() => vi.fn());
vi.mock("../../../lib/shift-report/print-shift-report", () => ({ printShiftReport, downloadBlob: vi.fn() }));

const stored = (): unknown => JSON.parse(localStorage.getItem(SHIFT_REPORT_SETTINGS_KEY) ?? "null");
const STORED = { paper_width: "80mm", title: "Kassa hisoboti", sections: { staff_list: false } };

function openDialog() {
  render(<ShiftReportSettingsCard clinicName="Shifo Nur" />);
  fireEvent.click(screen.getByRole("button", { name: "Sozlash va sinash" }));
  return screen.getByRole("dialog", { name: "Smena hisoboti sozlamalari" });
}

beforeEach(() => {
  localStorage.clear();
  printShiftReport.mockReset().mockResolvedValue({ method: "pdf" });
});

describe("the shift report settings dialog", { timeout: 30_000 }, () => {
  it("starts from the stored settings and saves the whole record; the card then shows it", () => {
    localStorage.setItem(SHIFT_REPORT_SETTINGS_KEY, JSON.stringify(STORED));
    const dialog = openDialog();
    expect(within(dialog).getByLabelText<HTMLInputElement>("Sarlavha matni").value).toBe("Kassa hisoboti");
    expect(within(dialog).getByRole("button", { name: "80mm termal" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(dialog).getByLabelText<HTMLInputElement>("Ishlagan xodimlar ro'yxati").checked).toBe(false);
    expect(within(dialog).getByLabelText<HTMLInputElement>("Berilgan maoshlar").checked).toBe(true);

    fireEvent.change(within(dialog).getByLabelText("Sarlavha matni"), { target: { value: "Kunlik smena" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "58mm termal" }));
    fireEvent.click(within(dialog).getByRole("button", { name: "Serif (kitobiy)" }));
    fireEvent.click(within(dialog).getByRole("button", { name: "Kursiv" }));
    fireEvent.click(within(dialog).getByLabelText("Imzo qatorlari (navbatchi + boshlig'i)"));
    fireEvent.change(within(dialog).getByLabelText("Termal printer'da maks tranzaksiyalar"), { target: { value: "45" } });
    fireEvent.change(within(dialog).getByRole("textbox", { name: "Pastki matn (footer)" }), { target: { value: "Shifo Nur" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Saqlash" }));

    const expected: ShiftReportSettings = {
      ...defaultShiftReportSettings(),
      paper_width: "58mm",
      title: "Kunlik smena",
      font_family: "serif",
      font_style: "italic",
      max_transactions_thermal: 45,
      footer_note: "Shifo Nur",
      sections: { ...defaultShiftReportSettings().sections, staff_list: false, signatures: false },
    };
    expect(stored()).toEqual(expected);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByTestId("shift-report-current").textContent).toBe("58MM · Kunlik smena");
  });

  it("prints a sample with the dialog's values without storing them; Bekor keeps the stored record", async () => {
    localStorage.setItem(SHIFT_REPORT_SETTINGS_KEY, JSON.stringify(STORED));
    const dialog = openDialog();
    fireEvent.change(within(dialog).getByLabelText("Sarlavha matni"), { target: { value: "Sinov sarlavha" } });
    fireEvent.click(within(dialog).getByLabelText("Rasxotlar jadvali"));

    for (const [button, format] of [
      ["A4 PDF", "a4"],
      ["80mm", "80mm"],
      ["58mm", "58mm"],
    ] as const) {
      printShiftReport.mockClear();
      fireEvent.click(within(dialog).getByRole("button", { name: button }));
      // The buttons wait for the print to finish before they take another.
      await vi.waitFor(() => expect(within(dialog).getByRole("button", { name: button }).hasAttribute("disabled")).toBe(false));
      expect(printShiftReport).toHaveBeenCalledOnce();
      const [data, sentFormat, settings] = printShiftReport.mock.calls[0] as [Record<string, unknown>, string, ShiftReportSettings];
      expect(sentFormat).toBe(format);
      expect(data).toMatchObject({ clinic_name: "Shifo Nur", operator_name: "Test Navbatchi" });
      expect(settings).toMatchObject({ title: "Sinov sarlavha", paper_width: "80mm", sections: { expenses_table: false, staff_list: false } });
    }
    expect(stored()).toEqual(STORED);

    fireEvent.click(within(dialog).getByRole("button", { name: "Bekor" }));
    expect(stored()).toEqual(STORED);
    // Opening again reads the stored record, not the abandoned edits.
    fireEvent.click(screen.getByRole("button", { name: "Sozlash va sinash" }));
    expect(screen.getByLabelText<HTMLInputElement>("Sarlavha matni").value).toBe("Kassa hisoboti");
  });

  it("Standart forgets the stored record and shows the defaults, also when then cancelled", () => {
    localStorage.setItem(SHIFT_REPORT_SETTINGS_KEY, JSON.stringify(STORED));
    const dialog = openDialog();
    fireEvent.click(within(dialog).getByRole("button", { name: "Standart" }));
    expect(localStorage.getItem(SHIFT_REPORT_SETTINGS_KEY)).toBeNull();
    expect(within(dialog).getByLabelText<HTMLInputElement>("Sarlavha matni").value).toBe("Smena hisoboti");
    expect(within(dialog).getByRole("button", { name: "A4 (PDF)" }).getAttribute("aria-pressed")).toBe("true");
    expect(within(dialog).getByLabelText<HTMLInputElement>("Ishlagan xodimlar ro'yxati").checked).toBe(true);
    fireEvent.click(within(dialog).getByRole("button", { name: "Bekor" }));
    expect(screen.getByTestId("shift-report-current").textContent).toBe("A4 · Smena hisoboti");
  });

  it("shows a failed sample print as an error and takes the next one", async () => {
    const { toast } = await import("sonner");
    printShiftReport.mockRejectedValueOnce(new Error("Shrift yuklanmadi (404)"));
    const dialog = openDialog();
    fireEvent.click(within(dialog).getByRole("button", { name: "A4 PDF" }));
    await vi.waitFor(() => expect(toast.error).toHaveBeenCalledWith("Shrift yuklanmadi (404)"));
    await vi.waitFor(() => expect(within(dialog).getByRole("button", { name: "A4 PDF" }).hasAttribute("disabled")).toBe(false));
  });
});

describe("slider values", () => {
  it.each([
    ["12", 9, 16, 11, 12],
    ["3", 9, 16, 11, 9],
    ["40", 9, 16, 11, 16],
    ["abc", 5, 100, 30, 30],
    ["47.6", 5, 100, 30, 48],
  ])("%s in [%i, %i] (now %i) gives %i", (text, min, max, current, expected) => {
    expect(clampSlider(text, min, max, current)).toBe(expected);
  });
});
