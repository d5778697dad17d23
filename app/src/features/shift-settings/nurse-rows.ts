import type { NurseSchedule } from "@tulpor/api-client";

export interface FloorGroup {
  floor: number;
  rows: NurseSchedule[];
}

/** Rows grouped by floor, floors ascending, each floor's rows by weekday number (Sunday, 0, first). */
export function groupNurseRows(rows: readonly NurseSchedule[]): FloorGroup[] {
  const byFloor = new Map<number, NurseSchedule[]>();
  for (const row of rows) {
    const list = byFloor.get(row.floor) ?? [];
    list.push(row);
    byFloor.set(row.floor, list);
  }
  return [...byFloor.entries()]
    .sort(([a], [b]) => a - b)
    .map(([floor, list]) => ({ floor, rows: [...list].sort((a, b) => a.day_of_week - b.day_of_week) }));
}

/** The floor typed in the form: a whole number of at least 1; anything else becomes 1. */
export function readFloor(text: string): number {
  const value = Number(text);
  return Number.isInteger(value) && value >= 1 ? value : 1;
}
