import { describe, expect, it } from "vitest";
import { readAuthClaims } from "./auth-claims";

describe("readAuthClaims", () => {
  it.each([
    { metadata: { clinic_id: "c-1", role: "receptionist" }, claims: { clinicId: "c-1", role: "receptionist" } },
    { metadata: { provider: "email" }, claims: { clinicId: null, role: "staff" } },
    { metadata: undefined, claims: { clinicId: null, role: "staff" } },
    { metadata: null, claims: { clinicId: null, role: "staff" } },
    { metadata: "text", claims: { clinicId: null, role: "staff" } },
    { metadata: { clinic_id: "", role: "" }, claims: { clinicId: null, role: "staff" } },
    { metadata: { clinic_id: 42, role: ["doctor"] }, claims: { clinicId: null, role: "staff" } },
    { metadata: { clinic_id: "c-2", role: "unknown_role" }, claims: { clinicId: "c-2", role: "unknown_role" } },
  ])("$metadata", ({ metadata, claims }) => {
    expect(readAuthClaims(metadata)).toEqual(claims);
  });
});
