import { beforeEach, describe, expect, it } from "vitest";
import {
  SHIFT_REPORT_SETTINGS_KEY,
  defaultShiftReportSettings,
  getShiftReportSettings,
  resetShiftReportSettings,
  saveShiftReportSettings,
} from "./settings";

beforeEach(() => localStorage.clear());

describe("shift report settings", () => {
  it.each([
    ["absent", null],
    ["not JSON", "{oops"],
    ["an array", "[1,2]"],
    ["null", "null"],
  ])("reads the defaults when the stored record is %s", (_, stored) => {
    if (stored !== null) localStorage.setItem(SHIFT_REPORT_SETTINGS_KEY, stored);
    expect(getShiftReportSettings()).toEqual(defaultShiftReportSettings());
  });

  it("takes stored fields over the defaults and merges the sections flag by flag", () => {
    localStorage.setItem(
      SHIFT_REPORT_SETTINGS_KEY,
      JSON.stringify({ title: "Kassa", thermal_font_size: 9, font_family: "comic", sections: { staff_list: false, footer: "no" } }),
    );
    const settings = getShiftReportSettings();
    expect(settings.title).toBe("Kassa");
    expect(settings.thermal_font_size).toBe(9);
    // A value the settings cannot hold keeps the default.
    expect(settings.font_family).toBe("monospace");
    expect(settings.sections.staff_list).toBe(false);
    expect(settings.sections.footer).toBe(true);
    // Missing from the stored sections: the default applies.
    expect(settings.sections.signatures).toBe(true);
  });

  it("saves the whole record and reset forgets it", () => {
    const settings = { ...defaultShiftReportSettings(), paper_width: "58mm" as const };
    settings.sections.kpi_block = false;
    saveShiftReportSettings(settings);
    expect(getShiftReportSettings()).toEqual(settings);
    expect(resetShiftReportSettings()).toEqual(defaultShiftReportSettings());
    expect(localStorage.getItem(SHIFT_REPORT_SETTINGS_KEY)).toBeNull();
  });
});
