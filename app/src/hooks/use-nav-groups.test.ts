import { describe, expect, it } from "vitest";
import { filterNavGroups, orderNavGroups, type NavGroup } from "./use-nav-groups";

const everything = filterNavGroups("clinic_owner", () => false, (_key, fallback) => fallback);

function shape(groups: readonly NavGroup[]): [string, string[]][] {
  return groups.map((group) => [group.key, group.items.map((item) => item.to)]);
}

const defaultShape = shape(everything);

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
