import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useBoardDate } from "./use-board-date";

const originalTz = process.env.TZ;

afterEach(() => {
  vi.useRealTimers();
  process.env.TZ = originalTz;
});

describe("useBoardDate", () => {
  it("starts on the local day, follows midnight, and keeps a picked day until the field is emptied", () => {
    process.env.TZ = "Asia/Tashkent";
    // 23:59:30 in Tashkent on 15 December: 18:59:30 UTC.
    vi.useFakeTimers({ now: new Date("2026-12-15T18:59:30Z"), toFake: ["Date", "setInterval", "clearInterval"] });
    const { result } = renderHook(() => useBoardDate());
    expect(result.current[0]).toBe("2026-12-15");

    act(() => {
      vi.advanceTimersByTime(60_000);
    });
    expect(result.current[0]).toBe("2026-12-16");

    act(() => result.current[1]("2026-12-01"));
    act(() => {
      vi.advanceTimersByTime(24 * 60 * 60_000);
    });
    expect(result.current[0]).toBe("2026-12-01");

    act(() => result.current[1](""));
    expect(result.current[0]).toBe("2026-12-17");
  });
});
