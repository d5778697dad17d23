import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { DoctorDashboard, DoctorQueueRow, PatientClinical } from "@tulpor/api-client";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeRealtime, type FakeRealtime } from "../../lib/realtime-test-client";
import { AuthContext, SIGNED_OUT_STATE, type AuthState } from "../../providers/auth-context";
import { RealtimeContext } from "../../providers/realtime-context";
import { DoctorWorkspacePage } from "./doctor-workspace";
import { vitalsDraftKey } from "./vitals-draft";

const api = vi.hoisted(() => ({
  doctors: { list: vi.fn() },
  queues: { callNext: vi.fn(), accept: vi.fn(), complete: vi.fn() },
  patients: { timeline: vi.fn() },
  icd10: { search: vi.fn() },
  doctor: {
    dashboard: vi.fn(),
    patientClinical: vi.fn(),
    saveConsultation: vi.fn(),
    recordVitals: vi.fn(),
    listTemplates: vi.fn(),
    useTemplate: vi.fn(),
    financial: vi.fn(),
    getHistory: vi.fn(),
    analytics: vi.fn(),
  },
}));
vi.mock("../../lib/api", () => ({ api }));

const DOCTOR_ID = "u-doctor";
const row = (id: string, status: DoctorQueueRow["status"], patientId: string, name: string): DoctorQueueRow => ({
  id,
  ticket_no: `A-${id}`,
  status,
  joined_at: "2026-12-16T05:00:00Z",
  patient: { id: patientId, full_name: name, phone: null },
});
const dashboard = (queue: Partial<DoctorDashboard["queue"]>): DoctorDashboard => ({
  doctor_id: DOCTOR_ID,
  queue: { waiting: [], called: [], serving: [], served_today: 0, ...queue },
  today_income_uzs: 0,
  pending_lab: 0,
  pending_reports: 0,
  recent_patients: [],
});
const NO_CLINICAL: PatientClinical = { vitals: [], notes: [] };

let realtime: FakeRealtime;

function renderPage(permissions: string[] = ["doctor_view.view"]) {
  const auth: AuthState = {
    ...SIGNED_OUT_STATE,
    loading: false,
    user: { id: DOCTOR_ID, email: "doctor@demo", user_metadata: {}, app_metadata: {}, aud: "", created_at: "" },
    role: "doctor",
    permissions: new Set(permissions),
    can: (...keys) => keys.some((key) => permissions.includes(key)),
  };
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(
    <AuthContext.Provider value={auth}>
      <QueryClientProvider client={client}>
        <RealtimeContext.Provider value={realtime}>
          <DoctorWorkspacePage />
        </RealtimeContext.Provider>
      </QueryClientProvider>
    </AuthContext.Provider>,
  );
}

const typeInto = (testId: string, text: string) => fireEvent.change(screen.getByTestId(testId), { target: { value: text } });

beforeEach(() => {
  vi.clearAllMocks();
  localStorage.clear();
  realtime = fakeRealtime();
  api.doctors.list.mockResolvedValue([{ id: DOCTOR_ID, full_name: "Karimov Dilshod", role: "doctor", phone: null }]);
  api.doctor.dashboard.mockResolvedValue(dashboard({ serving: [row("1", "serving", "p1", "Aliyev Sardor")] }));
  api.doctor.patientClinical.mockResolvedValue(NO_CLINICAL);
  api.doctor.saveConsultation.mockResolvedValue({ id: "n1", is_final: false, signed_at: null });
  api.doctor.listTemplates.mockResolvedValue([]);
  api.doctor.financial.mockResolvedValue({ ledger_balance_uzs: 0, outstanding_debt_uzs: 0, total_paid_uzs: 0 });
  api.doctor.getHistory.mockResolvedValue({ allergies: [], chronic_conditions: [], surgeries: [], current_medications: [], blood_type: null, medical_notes: null, updated_at: null });
  api.patients.timeline.mockResolvedValue({
    patient: { id: "p1", full_name: "Aliyev Sardor", phone: null, gender: "male", dob: null, address: null },
    summary: { total_spent_uzs: 0, visits: 0, prescriptions: 0, lab_orders: 0, stays: 0 },
    appointments: [],
    transactions: [],
    prescriptions: [],
    referrals: [],
    lab_orders: [],
    inpatient_stays: [],
    pharmacy_sales: [],
    clinical_notes: [],
  });
});

afterEach(() => vi.useRealTimers());

describe("the doctor's workspace", () => {
  it("is the signed-in doctor's own, without a picker, and reads the queue again on a queue change", async () => {
    renderPage();
    await screen.findByTestId("doctor-workspace");
    expect(screen.queryByTestId("doctor-picker")).toBeNull();
    expect(screen.queryByRole("button", { name: "O'zgartirish" })).toBeNull();
    expect(api.doctor.dashboard).toHaveBeenCalledWith(null);
    await waitFor(() => expect(realtime.open("doc-ws-queue")).toHaveLength(1));
    const reads = api.doctor.dashboard.mock.calls.length;
    act(() => realtime.open("doc-ws-queue")[0]?.change("queues"));
    await waitFor(() => expect(api.doctor.dashboard.mock.calls.length).toBeGreaterThan(reads));
  });

  it("lets a member who may open any doctor's workspace pick the doctor, and reads that doctor's", async () => {
    renderPage(["doctor_view.view", "doctor_view.any_doctor"]);
    fireEvent.click(await screen.findByTestId("doctor-picker-card"));
    await screen.findByTestId("doctor-workspace");
    expect(api.doctor.dashboard).toHaveBeenCalledWith(DOCTOR_ID);
    fireEvent.click(screen.getByRole("button", { name: "O'zgartirish" }));
    await screen.findByTestId("doctor-picker");
  });

  it("shows the server's reason when calling the next patient fails", async () => {
    const error = vi.spyOn(toast, "error");
    api.queues.callNext.mockRejectedValue(new Error("Bu bemorni boshqa shifokor chaqirgan"));
    renderPage();
    fireEvent.click(await screen.findByRole("button", { name: /Keyingi bemor/ }));
    await waitFor(() => expect(error).toHaveBeenCalledWith("Bu bemorni boshqa shifokor chaqirgan"));
    expect(api.queues.callNext).toHaveBeenCalledWith(DOCTOR_ID);
  });

  it("saves one draft per pause in typing, none for emptied texts, and signs only with a diagnosis", async () => {
    renderPage();
    await screen.findByTestId("soap-subjective");
    vi.useFakeTimers({ shouldAdvanceTime: false });
    typeInto("soap-subjective", "Y");
    await act(() => vi.advanceTimersByTimeAsync(500));
    typeInto("soap-subjective", "Yo'");
    await act(() => vi.advanceTimersByTimeAsync(500));
    typeInto("soap-plan", "Dam olish");
    await act(() => vi.advanceTimersByTimeAsync(1999));
    expect(api.doctor.saveConsultation).not.toHaveBeenCalled();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(api.doctor.saveConsultation).toHaveBeenCalledTimes(1);
    expect(api.doctor.saveConsultation).toHaveBeenCalledWith(expect.objectContaining({ patient_id: "p1", soap_subjective: "Yo'", soap_plan: "Dam olish", sign: false }));

    typeInto("soap-subjective", "");
    typeInto("soap-plan", " ");
    await act(() => vi.advanceTimersByTimeAsync(10_000));
    expect(api.doctor.saveConsultation).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
    await screen.findByTestId("consultation-saved-at");
    expect(screen.getByRole<HTMLButtonElement>("button", { name: /Imzolash/ }).disabled).toBe(true);
  });

  it("starts the next patient with empty texts but keeps the previous patient's vital draft", async () => {
    renderPage();
    await screen.findByTestId("soap-subjective");
    typeInto("soap-subjective", "Bosh og'rig'i");
    typeInto("vital-temperature_c", "39,2");
    expect(screen.getByTestId("vital-temperature_c").dataset.level).toBe("critical");
    expect(screen.getByTestId("vitals-critical").textContent).toContain("Temperatura: 39.2");
    expect(JSON.parse(localStorage.getItem(vitalsDraftKey("p1")) ?? "{}")).toMatchObject({ temperature_c: "39,2" });

    api.doctor.dashboard.mockResolvedValue(dashboard({ called: [row("2", "called", "p2", "Toshev Anvar")] }));
    act(() => realtime.open("doc-ws-queue")[0]?.change("queues"));
    await waitFor(() => expect(screen.getByTestId("consultation-patient").textContent).toBe("Toshev Anvar"));
    expect(screen.getByTestId<HTMLTextAreaElement>("soap-subjective").value).toBe("");
    expect(screen.getByTestId<HTMLInputElement>("vital-temperature_c").value).toBe("");
    expect(JSON.parse(localStorage.getItem(vitalsDraftKey("p1")) ?? "{}")).toMatchObject({ temperature_c: "39,2" });
  });
});
