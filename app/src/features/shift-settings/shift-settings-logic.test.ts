import type { NurseSchedule } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { groupNurseRows, readFloor } from "./nurse-rows";
import { i18n } from "../../lib/i18n";
import { operatorInitials, operatorRoleLabel, operatorState } from "./operator-roles";
import { EMPTY_SCHEDULE_FORM, isScheduleFormValid, scheduleBody } from "./schedule-body";
import { scheduleName, scheduleWindow } from "./schedule-text";
import { toggleWeekday } from "./weekdays";

describe("toggleWeekday", () => {
  it.each([
    { days: [], toggles: [7, 1], result: [1, 7] },
    { days: [1, 2, 3, 4, 5], toggles: [3], result: [1, 2, 4, 5] },
    { days: [2], toggles: [6, 1, 2], result: [1, 6] },
    { days: [1], toggles: [1], result: [] },
  ])("$days with $toggles", ({ days, toggles, result }) => {
    expect(toggles.reduce<number[]>((acc, day) => toggleWeekday(acc, day), days)).toEqual(result);
  });
});

describe("scheduleBody", () => {
  it("sends the Uzbek name for ru when the Russian one is empty, times with seconds, no empty code", () => {
    const body = scheduleBody({ ...EMPTY_SCHEDULE_FORM, nameUz: " Tungi ", nameRu: "  ", start: "20:00", end: "08:00" });
    expect(body).toEqual({
      name_i18n: { "uz-Latn": "Tungi", ru: "Tungi" },
      color: "#2563eb",
      start_time: "20:00:00",
      end_time: "08:00:00",
      days_of_week: [1, 2, 3, 4, 5],
    });
  });

  it("keeps a Russian name and a code", () => {
    const body = scheduleBody({ ...EMPTY_SCHEDULE_FORM, nameUz: "Ertalabki", nameRu: "Утренняя", code: "AM" });
    expect(body.name_i18n).toEqual({ "uz-Latn": "Ertalabki", ru: "Утренняя" });
    expect(body.code).toBe("AM");
  });

  it.each([
    { change: { nameUz: "A" }, valid: true },
    { change: { nameUz: "  " }, valid: false },
    { change: { nameUz: "A", days: [] }, valid: false },
    { change: { nameUz: "A", end: "" }, valid: false },
  ])("validity of $change", ({ change, valid }) => {
    expect(isScheduleFormValid({ ...EMPTY_SCHEDULE_FORM, ...change })).toBe(valid);
  });
});

describe("schedule texts", () => {
  it.each([
    { name: { "uz-Latn": "Ertalabki", ru: "Утро" }, text: "Ertalabki" },
    { name: { "uz-Latn": "", ru: "Утро" }, text: "Утро" },
    { name: { en: "Morning" }, text: "Morning" },
    { name: {}, text: "" },
  ])("$text", ({ name, text }) => {
    expect(scheduleName(name)).toBe(text);
  });

  it("shows the window with hours and minutes", () => {
    expect(scheduleWindow("20:00:00", "08:00:00")).toBe("20:00 – 08:00");
  });
});

describe("operators", () => {
  const now = new Date("2026-12-15T12:00:00Z");
  it.each([
    { op: { is_active: true, pin_locked_until: "2026-12-15T12:05:00Z" }, state: "locked" },
    { op: { is_active: true, pin_locked_until: "2026-12-15T11:55:00Z" }, state: "active" },
    { op: { is_active: false, pin_locked_until: "2026-12-15T11:55:00Z" }, state: "inactive" },
    { op: { is_active: true, pin_locked_until: null }, state: "active" },
  ])("$state", ({ op, state }) => {
    expect(operatorState(op, now)).toBe(state);
  });

  it.each([
    { name: "aziza karimova", initials: "AZ" },
    { name: " Ilhom", initials: "IL" },
    { name: "o", initials: "O" },
  ])("initials of $name", ({ name, initials }) => {
    expect(operatorInitials(name)).toBe(initials);
  });

  it.each([
    ["uz-Latn", ["Kassir", "Qabulxona", "Menejer", "Admin", "guard"]],
    ["ru", ["Кассир", "Регистратор", "Менеджер", "Администратор", "guard"]],
  ])("labels known roles in %s and shows an unknown role's code", (language, labels) => {
    const t = i18n.getFixedT(language);
    expect(["cashier", "receptionist", "manager", "admin", "guard"].map((role) => operatorRoleLabel(role, (key, fallback) => t(key, fallback)))).toEqual(labels);
  });
});

describe("nurse rows", () => {
  const row = (id: string, floor: number, day: number): NurseSchedule => ({
    id,
    nurse_id: "n",
    floor,
    day_of_week: day,
    start_time: "08:00",
    end_time: "20:00",
    is_active: true,
    nurse: null,
  });

  it("groups by floor ascending and sorts each floor by weekday, Sunday first", () => {
    const groups = groupNurseRows([row("a", 3, 2), row("b", 1, 6), row("c", 1, 0), row("d", 3, 1), row("e", 1, 1)]);
    expect(groups.map((g) => [g.floor, g.rows.map((r) => r.id)])).toEqual([
      [1, ["c", "e", "b"]],
      [3, ["d", "a"]],
    ]);
  });

  it.each([
    { text: "2", floor: 2 },
    { text: "0", floor: 1 },
    { text: "-3", floor: 1 },
    { text: "1.5", floor: 1 },
    { text: "", floor: 1 },
    { text: "abc", floor: 1 },
  ])("floor '$text'", ({ text, floor }) => {
    expect(readFloor(text)).toBe(floor);
  });
});
