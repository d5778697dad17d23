import { describe, expect, it } from "vitest";
import { kanbanOf, queueEntry } from "./queue-test-data";
import { activeCount, cardTicketText, columnCountText, doctorFilterOf, isEmptyDay, matchesDoctor } from "./queue-board";

describe("the board's figures", () => {
  const day = kanbanOf([
    queueEntry({ status: "waiting" }),
    queueEntry({ status: "waiting", doctor: null }),
    queueEntry({ status: "called" }),
    queueEntry({ status: "serving" }),
    queueEntry({ status: "served" }),
    queueEntry({ status: "left" }),
  ]);

  it("counts waiting, called and serving over every doctor, never served or left", () => {
    expect(activeCount(day)).toBe(4);
    expect(activeCount(undefined)).toBe(0);
  });

  it.each([
    { name: "no entries", board: kanbanOf([]), empty: true },
    { name: "only left entries", board: kanbanOf([queueEntry({ status: "left" })]), empty: true },
    { name: "only served entries", board: kanbanOf([queueEntry({ status: "served" })]), empty: false },
    { name: "an answer without some states", board: { date: "2026-12-15", by_status: {}, by_doctor: [] } as unknown as ReturnType<typeof kanbanOf>, empty: true },
  ])("empty day: $name → $empty", ({ board, empty }) => {
    expect(isEmptyDay(board)).toBe(empty);
  });

  it.each([
    [0, "—"],
    [1, "1"],
    [12, "12"],
  ])("column count %i shows %s", (count, text) => {
    expect(columnCountText(count)).toBe(text);
  });
});

describe("the doctor filter", () => {
  const mine = queueEntry({ doctor: { id: "d1", full_name: "Olimov Bekzod" } });
  const other = queueEntry({ doctor: { id: "d2", full_name: "Karimova Laylo" } });
  const nobody = queueEntry({ doctor: null });

  it.each([
    { filter: "all" as const, shown: [mine, other, nobody] },
    { filter: "unassigned" as const, shown: [nobody] },
    { filter: doctorFilterOf("d2"), shown: [other] },
    { filter: doctorFilterOf("d9"), shown: [] },
  ])("$filter", ({ filter, shown }) => {
    expect([mine, other, nobody].filter((entry) => matchesDoctor(entry, filter))).toEqual(shown);
  });
});

describe("a card's ticket", () => {
  it.each([
    { code: "T-7", no: "7", shown: "T-7" },
    { code: null, no: "7", shown: "7" },
    { code: " ", no: "7", shown: "7" },
    { code: null, no: null, shown: "—" },
    { code: "", no: "", shown: "—" },
  ])("code $code, number $no → $shown", ({ code, no, shown }) => {
    expect(cardTicketText({ ticket_code: code, ticket_no: no })).toBe(shown);
  });
});
