import { describe, expect, it } from "vitest";
import { EMPTY_WALK_IN_PATIENT, dobFromAge, patientReady, readAge, serviceLabel, walkInCheckoutBody, walkInTicket, type WalkInPatient } from "./walk-in";

describe("age and date of birth", () => {
  it.each([
    { age: "35", year: 2026, dob: "1991-01-01" },
    { age: " 35 ", year: 2026, dob: "1991-01-01" },
    { age: "1", year: 2026, dob: "2025-01-01" },
    { age: "120", year: 2026, dob: "1906-01-01" },
    { age: "0", year: 2026, dob: undefined },
    { age: "", year: 2026, dob: undefined },
    { age: "121", year: 2026, dob: undefined },
    { age: "-3", year: 2026, dob: undefined },
    { age: "12.5", year: 2026, dob: undefined },
    { age: "abc", year: 2026, dob: undefined },
  ])("age $age in $year → $dob", ({ age, year, dob }) => {
    expect(dobFromAge(age, year)).toBe(dob);
  });

  it.each([
    ["", true],
    ["0", true],
    ["120", true],
    ["121", false],
    ["-1", false],
    ["3.5", false],
    ["o'n", false],
  ])("age %j is valid: %s", (text, valid) => {
    expect("age" in readAge(text)).toBe(valid);
  });
});

describe("the patient step", () => {
  it.each([
    { name: "a first name", patient: { firstName: "Sardor" }, ready: true },
    { name: "only spaces", patient: { firstName: "  ", lastName: "Aliyev" }, ready: false },
    { name: "a bad age", patient: { firstName: "Sardor", age: "200" }, ready: false },
  ])("finishes with $name: $ready", ({ patient, ready }) => {
    expect(patientReady({ ...EMPTY_WALK_IN_PATIENT, ...patient })).toBe(ready);
  });
});

describe("the walk-in checkout", () => {
  const patient: WalkInPatient = { lastName: " Aliyev ", firstName: " Sardor ", phone: " +998 90 123 45 67 ", age: "35", gender: "male" };

  it("sends a chosen service at its listed price as the patient's debt", () => {
    expect(walkInCheckoutBody({ doctorId: "d1", service: { id: "s1", price_uzs: 120_000 }, patient, year: 2026 })).toEqual({
      patient: { first_name: "Sardor", last_name: "Aliyev", phone: "+998 90 123 45 67", dob: "1991-01-01", gender: "male" },
      doctor_id: "d1",
      items: [{ service_id: "s1", quantity: 1, unit_price_uzs: 120_000, discount_uzs: 0 }],
      payment_method: "debt",
      paid_amount_uzs: 0,
      debt_uzs: 120_000,
      add_to_queue: true,
    });
  });

  it.each([
    { name: "a free service", service: { id: "s0", price_uzs: 0 }, items: [{ service_id: "s0", quantity: 1, unit_price_uzs: 0, discount_uzs: 0 }] },
    { name: "no service", service: null, items: [] },
  ])("settles $name in cash with no debt", ({ service, items }) => {
    const body = walkInCheckoutBody({ doctorId: "d1", service, patient: { ...patient, phone: "  ", age: "", gender: "female" }, year: 2026 });
    expect(body).toEqual({
      patient: { first_name: "Sardor", last_name: "Aliyev", gender: "female" },
      doctor_id: "d1",
      items,
      payment_method: "cash",
      paid_amount_uzs: 0,
      debt_uzs: 0,
      add_to_queue: true,
    });
  });

  it("makes the ticket of the walk-in with the patient as last name then first name", () => {
    expect(
      walkInTicket({
        ticketNo: "A-5",
        doctor: { full_name: "Olimov Bekzod" },
        roleLabel: "Shifokor",
        patient: { ...patient, lastName: "" },
        serviceName: null,
        now: new Date(2026, 11, 15, 8, 4),
      }),
    ).toEqual({ ticketNo: "A-5", date: "15/12/2026", time: "08:04", patientName: "Sardor", doctorName: "Olimov Bekzod", doctorRole: "Shifokor", serviceName: null });
  });
});

describe("service names", () => {
  it.each([
    [{ "uz-Latn": "UZI", ru: "УЗИ" }, "UZI"],
    [{ ru: "УЗИ", en: "Ultrasound" }, "УЗИ"],
    [{ en: "Ultrasound" }, "Xizmat"],
    [{}, "Xizmat"],
  ])("%j → %s", (name_i18n, label) => {
    expect(serviceLabel({ name_i18n })).toBe(label);
  });
});
