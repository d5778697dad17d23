import { describe, expect, it } from "vitest";
import { i18n } from "./i18n";
import { staffRoleLabel } from "./role-labels";

const t = (key: string, fallback: string) => i18n.t(key, fallback);

describe("staffRoleLabel", () => {
  it.each([
    ["doctor", "Shifokor"],
    ["nurse", "Hamshira"],
    ["receptionist", "Qabulxona"],
    ["cashier", "Kassir"],
    ["lab_technician", "Laborant"],
    ["pharmacist", "Dorixonachi"],
    ["radiologist", "Radiolog"],
    ["clinic_admin", "Administrator"],
    ["clinic_owner", "Egasi"],
    ["staff", "Xodim"],
    ["dentist", "dentist"],
    ["constructor", "constructor"],
  ])("%s → %s", (role, label) => {
    expect(staffRoleLabel(role, t)).toBe(label);
  });
});
