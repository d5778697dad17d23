import { PAGE_ACCESS, roleDefaultPermissionSet } from "@tulpor/schemas";
import { describe, expect, it } from "vitest";
import { filterNavGroups, NAV_GROUPS, orderNavGroups, type NavGroup } from "./use-nav-groups";

const everything = filterNavGroups("clinic_owner", () => false, (_key, fallback) => fallback);

function shape(groups: readonly NavGroup[]): [string, string[]][] {
  return groups.map((group) => [group.key, group.items.map((item) => item.to)]);
}

const defaultShape = shape(everything);

/** The menu of a role as the interface builds it: the role's default set, "any of" checks. */
function menuOf(role: string): [string, string[]][] {
  const held: ReadonlySet<string> = roleDefaultPermissionSet(role);
  return shape(filterNavGroups(role, (...keys) => keys.some((key) => held.has(key)), (_key, fallback) => fallback));
}

/** Every group and item of the menu table, in default order. */
const FULL_MENU: [string, string[]][] = NAV_GROUPS.map((group) => [group.key, group.items.map((item) => item.to)]);

// Not the reception desk: its shift and checkout need cashier keys the staff set lacks.
const STAFF_MENU: [string, string[]][] = [["main", ["/queue", "/appointment-requests"]]];

describe("menu filtering", () => {
  it.each<[string, [string, string[]][]]>([
    [
      "doctor",
      [
        ["main", ["/dashboard", "/queue", "/appointment-requests"]],
        ["clinical", ["/doctor", "/diagnostics", "/lab", "/lab-workstation", "/inpatient", "/dental"]],
        ["finance", ["/journal", "/payroll"]],
        ["insights", ["/analytics"]],
      ],
    ],
    [
      "nurse",
      [
        ["main", ["/queue", "/appointment-requests"]],
        ["clinical", ["/lab", "/lab-workstation", "/inpatient", "/nurse", "/nurse-requests"]],
        ["finance", ["/payroll"]],
      ],
    ],
    ["receptionist", [["main", ["/reception", "/queue", "/appointment-requests"]], ["clinical", ["/inpatient", "/nurse-requests"]], ["finance", ["/cashier", "/journal"]]]],
    ["cashier", [["main", ["/dashboard", "/reception"]], ["clinical", ["/pharmacy"]], ["finance", ["/cashier", "/journal", "/payroll"]], ["insights", ["/analytics"]]]],
    ["pharmacist", [["clinical", ["/pharmacy"]], ["finance", ["/payroll"]]]],
    ["staff", STAFF_MENU],
    ["super_admin", STAFF_MENU],
    ["unknown_role", STAFF_MENU],
    ["clinic_owner", FULL_MENU],
    ["clinic_admin", FULL_MENU],
  ])("%s", (role, expected) => {
    expect(menuOf(role)).toEqual(expected);
  });

  it("names every menu entry in the shared page rule, so none escapes the filter", () => {
    const listed = new Set(PAGE_ACCESS.map((page) => page.path));
    expect(NAV_GROUPS.flatMap((group) => group.items.map((item) => item.to)).filter((to) => !listed.has(to))).toEqual([]);
  });

  it("a role without settings.view gets no system group at all", () => {
    for (const role of ["receptionist", "cashier", "nurse", "pharmacist", "lab_technician", "radiologist"]) {
      expect(menuOf(role).map(([key]) => key), role).not.toContain("system");
    }
  });
});

describe("orderNavGroups", () => {
  it("keeps the default order when nothing is saved", () => {
    expect(shape(orderNavGroups(everything, [], {}))).toEqual(defaultShape);
  });

  it("puts saved groups and items first, unknown names ignored, the rest after in default order", () => {
    const ordered = orderNavGroups(everything, ["finance", "no-such-group", "insights"], {
      finance: ["/payroll", "/nowhere"],
      main: ["/queue", "/dashboard"],
    });
    expect(shape(ordered)).toEqual([
      ["finance", ["/payroll", "/cashier", "/journal"]],
      ["insights", ["/analytics", "/marketing", "/reviews"]],
      ["main", ["/queue", "/dashboard", "/reception", "/appointment-requests"]],
      ["clinical", defaultShape.find(([key]) => key === "clinical")?.[1]],
      ["system", ["/settings"]],
    ]);
  });

  it("orders only the groups it is given (a saved group the user lacks is skipped)", () => {
    const main = everything.filter((group) => group.key === "main");
    expect(shape(orderNavGroups(main, ["system", "main"], {})).map(([key]) => key)).toEqual(["main"]);
  });

  it("does not change the groups it is given", () => {
    const before = shape(everything);
    orderNavGroups(everything, ["system"], { main: ["/queue"] });
    expect(shape(everything)).toEqual(before);
  });
});
