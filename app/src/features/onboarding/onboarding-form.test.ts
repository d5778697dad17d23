import { describe, expect, it } from "vitest";
import { canLeaveClinicStep, DEFAULT_ONBOARDING_FORM, withClinicName } from "./onboarding-form";

describe("new-clinic form", () => {
  it.each([
    { clinicName: "A", slug: "abc", ok: false },
    { clinicName: "  Ab  ", slug: "abc", ok: true },
    { clinicName: "Ab", slug: "ab", ok: false },
    { clinicName: "   ", slug: "abcdef", ok: false },
    { clinicName: " A ", slug: "abc", ok: false },
    { clinicName: "Nur", slug: "nur", ok: true },
  ])("step 1 with name $clinicName and slug $slug: $ok", ({ clinicName, slug, ok }) => {
    expect(canLeaveClinicStep({ clinicName, slug })).toBe(ok);
  });

  it("a new name replaces a slug edited by hand", () => {
    const edited = { ...withClinicName(DEFAULT_ONBOARDING_FORM, "Shifo"), slug: "my-own" };
    expect(withClinicName(edited, "Shifo Nur")).toMatchObject({ clinicName: "Shifo Nur", slug: "shifo-nur" });
  });
});
