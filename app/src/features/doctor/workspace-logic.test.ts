import type { ConsultationNote, DiagnosisTemplate, DoctorDashboard, DoctorQueueRow } from "@tulpor/api-client";
import { describe, expect, it } from "vitest";
import { consultationBody, EMPTY_CONSULTATION, startingForm, withTemplate, type ConsultationForm } from "./consultation-form";
import { currentRow } from "./current-row";
import { initialOf } from "./doctor-picker";
import { fileKindOf } from "./patient-file-kind";
import { shortcutAction, type KeyPress } from "./shortcuts";
import { barShares } from "./statistics-bars";

const row = (id: string, status: DoctorQueueRow["status"]): DoctorQueueRow => ({ id, ticket_no: id, status, joined_at: "2026-12-16T05:00:00Z", patient: null });
const dashboardWith = (called: DoctorQueueRow[], serving: DoctorQueueRow[]): DoctorDashboard => ({
  doctor_id: "d1",
  queue: { waiting: [row("w1", "waiting")], called, serving, served_today: 0 },
  today_income_uzs: 0,
  pending_lab: 0,
  pending_reports: 0,
  recent_patients: [],
});

describe("the patient in the doctor's room", () => {
  it.each([
    ["the first one served", [row("c1", "called")], [row("s1", "serving"), row("s2", "serving")], "s1"],
    ["else the first one called", [row("c1", "called"), row("c2", "called")], [], "c1"],
    ["nobody while only others wait", [], [], null],
  ])("is %s", (_label, called, serving, expected) => {
    expect(currentRow(dashboardWith(called, serving))?.id ?? null).toBe(expected);
  });
});

describe("the workspace's keyboard shortcuts", () => {
  const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({ key, altKey: false, ctrlKey: false, metaKey: false, target: document.body, ...extra });
  const field = (tag: string) => document.createElement(tag);
  const editable = () => {
    const div = document.createElement("div");
    div.contentEditable = "true";
    // jsdom does not derive isContentEditable from the attribute.
    Object.defineProperty(div, "isContentEditable", { value: true });
    return div;
  };

  it.each([
    ["n", "waiting", "next"],
    ["N", null, "next"],
    ["a", "called", "accept"],
    ["A", "serving", null],
    ["c", "serving", "complete"],
    ["C", "called", null],
    ["x", "serving", null],
  ] as const)("%s with the current patient %s does %s", (key, status, expected) => {
    expect(shortcutAction(press(key), status)).toBe(expected);
  });

  it.each([
    ["typed into a text input", press("n", { target: field("input") })],
    ["typed into a text area", press("n", { target: field("textarea") })],
    ["typed into an editable element", press("n", { target: editable() })],
    ["with Ctrl", press("n", { ctrlKey: true })],
    ["with Alt", press("n", { altKey: true })],
    ["with Meta", press("n", { metaKey: true })],
  ])("ignores a key %s", (_label, key) => {
    expect(shortcutAction(key, "called")).toBeNull();
  });
});

describe("the consultation note", () => {
  const template = (fields: Partial<DiagnosisTemplate>): DiagnosisTemplate => ({
    id: "t1",
    name: "ORVI",
    diagnosis_code: null,
    diagnosis_text: null,
    soap_subjective: null,
    soap_objective: null,
    soap_assessment: null,
    soap_plan: null,
    usage_count: 0,
    created_by: null,
    ...fields,
  });
  const written: ConsultationForm = { ...EMPTY_CONSULTATION, soap_subjective: "Yo'tal", soap_plan: "Dam olish", diagnosis_code: "I10", diagnosis_text: "Gipertoniya" };

  it("takes from a template only its code with its text and its non-empty texts", () => {
    expect(withTemplate(written, template({ soap_objective: "Tomoq qizargan", soap_plan: "  ", soap_subjective: null }))).toEqual({
      ...written,
      soap_objective: "Tomoq qizargan",
    });
    expect(withTemplate(written, template({ diagnosis_code: "J06.9", diagnosis_text: "O'RVI", soap_plan: "Ko'p suyuqlik" }))).toEqual({
      ...written,
      diagnosis_code: "J06.9",
      diagnosis_text: "O'RVI",
      soap_plan: "Ko'p suyuqlik",
    });
  });

  it("is sent with empty texts as null and says whether it is signed", () => {
    expect(consultationBody("p1", { ...written, soap_objective: "   " }, true)).toEqual({
      patient_id: "p1",
      soap_subjective: "Yo'tal",
      soap_objective: null,
      soap_assessment: null,
      soap_plan: "Dam olish",
      diagnosis_code: "I10",
      diagnosis_text: "Gipertoniya",
      sign: true,
    });
    expect(consultationBody("p1", EMPTY_CONSULTATION, false)).toMatchObject({ diagnosis_code: null, soap_subjective: null, sign: false });
  });

  it("starts from the doctor's open draft, else empty", () => {
    const note = (id: string, is_final: boolean, soap_subjective: string | null): ConsultationNote => ({
      id,
      patient_id: "p1",
      appointment_id: null,
      soap_subjective,
      soap_objective: null,
      soap_assessment: null,
      soap_plan: null,
      diagnosis_code: is_final ? "I10" : null,
      diagnosis_text: null,
      is_final,
      signed_at: null,
      created_at: "2026-12-16T05:00:00Z",
      updated_at: "2026-12-16T05:00:00Z",
      author: null,
    });
    expect(startingForm([note("n1", true, "Imzolangan"), note("n2", false, "Qoralama")])).toEqual({ ...EMPTY_CONSULTATION, soap_subjective: "Qoralama" });
    expect(startingForm([note("n1", true, "Imzolangan")])).toEqual(EMPTY_CONSULTATION);
  });
});

describe("small rules of the workspace", () => {
  it.each([
    ["Tahlil natijasi.pdf", "application/pdf", "lab"],
    ["LAB-2026.jpg", "image/jpeg", "lab"],
    ["rentgen.png", "image/png", "photo"],
    ["xulosa.pdf", "application/pdf", "document"],
    ["nomsiz", "", "document"],
  ])("files %s (%s) as %s", (name, mime, kind) => {
    expect(fileKindOf(name, mime)).toBe(kind);
  });

  it("draws each day's bar against the busiest day, and flat days as empty", () => {
    expect(barShares([{ count: 2 }, { count: 8 }, { count: 0 }])).toEqual([0.25, 1, 0]);
    expect(barShares([{ count: 0 }, { count: 0 }])).toEqual([0, 0]);
  });

  it.each([
    ["karimov Dilshod", "K"],
    ["  ", "S"],
    ["шукуров", "Ш"],
  ])("shows %j on the picker card as %s", (name, letter) => {
    expect(initialOf(name)).toBe(letter);
  });
});
