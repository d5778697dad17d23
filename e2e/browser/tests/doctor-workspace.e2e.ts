import type { Page, WebSocket } from "playwright-core";
import { describe, expect, it } from "vitest";
import { demoAccounts, serverUrl } from "../fixtures/clinic";
import { apiSessionOf } from "../fixtures/api-session";
import { openPage } from "../fixtures/browser";
import { accountOf } from "../fixtures/demo-accounts";
import { onPath, toastWith, useBrowser } from "../fixtures/desk-steps";
import { artifactPath } from "../fixtures/paths";
import { signInWithPassword } from "../fixtures/sign-in";

const browser = useBrowser();

/** The browsers run in the clinic's zone, as the desks do. */
const CLINIC_ZONE = "Asia/Tashkent";
/** The demo clinic's first doctor account signs in as this doctor. */
const DOCTOR = "Demo Shifokor";

/** Topics of the realtime table changes a page received. */
function recordChanges(page: Page): string[] {
  const topics: string[] = [];
  page.on("websocket", (socket: WebSocket) => {
    if (!new URL(socket.url()).pathname.startsWith("/realtime/v1/websocket")) return;
    socket.on("framereceived", ({ payload }) => {
      try {
        const message: unknown = JSON.parse(typeof payload === "string" ? payload : payload.toString("utf8"));
        // Serializer 2.0.0 sends [join_ref, ref, topic, event, payload]; older ones an object.
        const fields = (Array.isArray(message) ? { topic: message[2] as unknown, event: message[3] as unknown } : message) as { topic?: unknown; event?: unknown };
        topics.push(`${String(fields.topic)} ${String(fields.event)}`);
      } catch {
        // A binary frame: not a table change.
      }
    });
  });
  return topics;
}

const count = (topics: readonly string[], entry: string) => topics.filter((topic) => topic === entry).length;

interface ClinicalNote {
  is_final: boolean;
  diagnosis_code: string | null;
  soap_subjective: string | null;
}

describe("the doctor's workspace", () => {
  it("follows a checked-in patient from arrival through vitals and a signed note to the front desk's served column", async () => {
    // The front desk: the queue board of the receptionist.
    const { page: desk, problems: deskProblems } = await openPage(browser(), serverUrl(), { timezoneId: CLINIC_ZONE });
    const receptionist = accountOf(demoAccounts(), "receptionist");
    await signInWithPassword(desk, receptionist.email, receptionist.password);
    await desk.waitForURL(onPath("/reception"));
    await desk.goto("/queue");
    await desk.getByRole("heading", { level: 1, name: "Navbat" }).waitFor();

    // The doctor, in a browser session of their own, opens the workspace.
    const { page: doctor, problems } = await openPage(browser(), serverUrl(), { timezoneId: CLINIC_ZONE });
    // A wide screen, where the queue, the consultation and the card stand side by side.
    await doctor.setViewportSize({ width: 1600, height: 1000 });
    const doctorChanges = recordChanges(doctor);
    const account = accountOf(demoAccounts(), "doctor");
    await signInWithPassword(doctor, account.email, account.password);
    await doctor.waitForURL(onPath("/dashboard"));
    // The doctor's home page is the workspace.
    await doctor.goto("/");
    await doctor.waitForURL(onPath("/doctor"));
    const workspace = doctor.getByTestId("doctor-workspace");
    await workspace.waitFor();
    expect(await doctor.getByTestId("doctor-workspace-doctor").textContent()).toBe(DOCTOR);
    await doctor.getByTestId("consultation-empty").waitFor();
    await expect.poll(() => count(doctorChanges, "realtime:doc-ws-queue phx_reply"), { timeout: 60_000 }).toBeGreaterThan(0);
    const changesBefore = count(doctorChanges, "realtime:doc-ws-queue postgres_changes");

    // The receptionist checks a walk-in patient in to this doctor.
    const lastName = `Shifoyev${Date.now().toString(36)}`;
    const patient = `${lastName} Bemor`;
    await desk.getByRole("button", { name: "Navbat qo'shish" }).click();
    const dialog = desk.getByRole("dialog", { name: "Navbat qo'shish" });
    await dialog.getByRole("group", { name: "Shifokor" }).getByRole("button", { name: new RegExp(`^${DOCTOR}`) }).click();
    await dialog.getByRole("button", { name: "Davom etish" }).click();
    await dialog.getByRole("button", { name: "Davom etish" }).click();
    await dialog.getByLabel("Familiya *").fill(lastName);
    await dialog.getByLabel("Ism *").fill("Bemor");
    await dialog.getByRole("button", { name: "Navbat qo'shish" }).click();
    await desk.getByRole("dialog", { name: "Chek" }).getByRole("button", { name: "Yopish" }).click();

    // The patient arrives in the doctor's queue by the change notification, without a reload.
    await expect.poll(() => count(doctorChanges, "realtime:doc-ws-queue postgres_changes"), { timeout: 60_000 }).toBeGreaterThan(changesBefore);
    await doctor.getByTestId("doctor-queue-waiting").getByTestId("doctor-queue-row").filter({ hasText: patient }).waitFor();

    // Call and accept.
    await doctor.getByRole("button", { name: /Keyingi bemor/ }).click();
    await doctor.getByTestId("consultation-patient").filter({ hasText: patient }).waitFor();
    await doctor.getByTestId("consultation-status").filter({ hasText: "Chaqirilgan" }).waitFor();
    await doctor.getByRole("button", { name: /Qabul qilish/ }).click();
    await doctor.getByTestId("consultation-status").filter({ hasText: "Qabulda" }).waitFor();
    await doctor.getByTestId("patient-card-name").filter({ hasText: patient }).waitFor();

    // Vital signs: a fever above the critical line shows as critical before anything is saved.
    await doctor.getByTestId("vital-temperature_c").fill("39.4");
    await doctor.getByTestId("vital-pulse_bpm").fill("88");
    await doctor.getByTestId("vital-weight_kg").fill("70");
    await doctor.getByTestId("vital-height_cm").fill("175");
    expect(await doctor.getByTestId("vital-temperature_c").getAttribute("data-level")).toBe("critical");
    expect(await doctor.getByTestId("vital-pulse_bpm").getAttribute("data-level")).toBe("normal");
    expect(await doctor.getByTestId("vitals-critical").textContent()).toContain("Temperatura: 39.4");
    expect(await doctor.getByTestId("vitals-bmi").textContent()).toBe("BMI 22.9 · Normal");
    await doctor.screenshot({ path: artifactPath("doctor-workspace-vitals.png"), fullPage: true });
    await doctor.getByRole("button", { name: "Vitalsni saqlash" }).click();
    await toastWith(doctor, "Vitals saqlandi").waitFor();
    await doctor.getByTestId("card-last-vitals").filter({ hasText: "T° 39.4" }).waitFor();
    expect(await doctor.getByTestId("vital-temperature_c").inputValue()).toBe("");

    // The note: written, saved as a draft on its own, then signed with a code found by a Russian word.
    await doctor.getByTestId("soap-subjective").fill("Isitma, yo'tal uch kundan beri");
    await doctor.getByTestId("consultation-saved-at").waitFor();
    await doctor.getByTestId("soap-plan").fill("Ko'p suyuqlik, dam olish");
    const diagnosis = doctor.getByRole("combobox", { name: "Tashxis (ICD-10)" });
    await diagnosis.fill("бронхит");
    const option = doctor.getByTestId("icd10-list").locator('[data-testid="icd10-option"][data-code="J20.9"]');
    await option.waitFor();
    expect(await option.textContent()).toContain("Острый бронхит");
    await option.getByRole("button").first().click();
    await doctor.getByTestId("icd10-chosen").filter({ hasText: "J20.9" }).waitFor();
    expect(await diagnosis.inputValue()).toMatch(/^J20\.9 — /);
    await doctor.getByRole("button", { name: /Imzolash/ }).click();
    await toastWith(doctor, "Konsultatsiya imzolandi").waitFor();
    await doctor.getByTestId("card-diagnosis").filter({ hasText: "J20.9" }).and(doctor.locator('[data-final="true"]')).waitFor();
    await doctor.screenshot({ path: artifactPath("doctor-workspace-signed.png"), fullPage: true });

    // The server holds one note for the visit, final, with the code and the latest texts.
    const api = await apiSessionOf("doctor");
    const dashboard = await api<{ queue: { serving: { patient: { id: string } | null }[] } }>("/api/v1/doctor/dashboard");
    const patientId = dashboard.queue.serving[0]?.patient?.id;
    if (!patientId) throw new Error("the doctor has nobody in the room");
    const clinical = await api<{ notes: ClinicalNote[]; vitals: { temperature_c: number | null }[] }>(`/api/v1/doctor/patients/${patientId}/clinical`);
    expect(clinical.notes).toHaveLength(1);
    expect(clinical.notes[0]).toMatchObject({ is_final: true, diagnosis_code: "J20.9", soap_subjective: "Isitma, yo'tal uch kundan beri" });
    expect(clinical.vitals.map((v) => v.temperature_c)).toEqual([39.4]);

    // Completing the visit empties the consultation, and the front desk's board shows it served.
    await doctor.getByRole("button", { name: /Yakunlash/ }).click();
    await toastWith(doctor, "Qabul yakunlandi").waitFor();
    await doctor.getByTestId("consultation-empty").waitFor();
    await desk.getByTestId("queue-column-served").getByTestId("queue-card").filter({ hasText: patient }).waitFor();
    await desk.screenshot({ path: artifactPath("doctor-workspace-desk-served.png") });

    expect(problems.pageErrors).toEqual([]);
    expect(deskProblems.pageErrors).toEqual([]);
    expect(await problems.cspViolations()).toEqual([]);
    await doctor.context().close();
    await desk.context().close();
  });
});
