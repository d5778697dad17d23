import type { AppointmentRequest } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { confirmBody, countByStatus, rejectBody } from "./request-logic";

describe("answers to a request", () => {
  it("confirms without a time or note when none is given", () => {
    expect(confirmBody("", "   ")).toEqual({ action: "confirm" });
  });

  it("confirms with the local time as an ISO moment and the trimmed note", () => {
    const body = confirmBody("2026-12-20T10:30", " 2-qavat ");
    expect(body).toEqual({ action: "confirm", scheduled_at: new Date("2026-12-20T10:30").toISOString(), response_note: "2-qavat" });
  });

  it("rejects with the trimmed reason only when given", () => {
    expect(rejectBody("")).toEqual({ action: "reject" });
    expect(rejectBody(" band ")).toEqual({ action: "reject", response_note: "band" });
  });

  it("counts requests by status; a status without requests has no count", () => {
    const request = (status: string) => ({ status }) as AppointmentRequest;
    const counts = countByStatus([request("pending"), request("pending"), request("rejected")]);
    expect(counts).toEqual({ pending: 2, rejected: 1 });
    expect(counts.confirmed).toBeUndefined();
  });
});
