import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { createClient, type TulporApiClient } from "../index";
import { LoopbackServer } from "../testing/loopback-server";

const server = new LoopbackServer();
beforeAll(() => server.start());
afterAll(() => server.stop());
beforeEach(() => {
  server.answer = { status: 200, contentType: "application/json", body: "{}" };
});

const api = (): TulporApiClient => createClient({ baseUrl: server.url, getAccessToken: () => "tok" });

interface Case {
  name: string;
  call: (api: TulporApiClient) => Promise<unknown>;
  method: string;
  url: string;
  body?: string;
}

describe("request lines of the doctor and icd10 groups", () => {
  it.each<Case>([
    { name: "own dashboard", call: (a) => a.doctor.dashboard(), method: "GET", url: "/api/v1/doctor/dashboard" },
    { name: "dashboard of no one named", call: (a) => a.doctor.dashboard(null), method: "GET", url: "/api/v1/doctor/dashboard" },
    {
      name: "another doctor's statistics",
      call: (a) => a.doctor.analytics("d 1"),
      method: "GET",
      url: "/api/v1/doctor/analytics?doctor_id=d%201",
    },
    {
      name: "a patient id is one path segment",
      call: (a) => a.doctor.patientClinical("p/1"),
      method: "GET",
      url: "/api/v1/doctor/patients/p%2F1/clinical",
    },
    {
      name: "signing a note",
      call: (a) => a.doctor.saveConsultation({ patient_id: "p1", diagnosis_code: "J06", sign: true }),
      method: "POST",
      url: "/api/v1/doctor/consultation",
      body: '{"patient_id":"p1","diagnosis_code":"J06","sign":true}',
    },
    {
      name: "a template's use is an empty object",
      call: (a) => a.doctor.useTemplate("t1"),
      method: "POST",
      url: "/api/v1/doctor/templates/t1/use",
      body: "{}",
    },
    {
      name: "ICD-10 words in Cyrillic, encoded, with the default limit",
      call: (a) => a.icd10.search("пневмония & o‘tkir"),
      method: "GET",
      url: "/api/v1/icd10/search?q=%D0%BF%D0%BD%D0%B5%D0%B2%D0%BC%D0%BE%D0%BD%D0%B8%D1%8F%20%26%20o%E2%80%98tkir&limit=20",
    },
    { name: "ICD-10 as the workspace asks", call: (a) => a.icd10.search("E11", 15), method: "GET", url: "/api/v1/icd10/search?q=E11&limit=15" },
  ])("$name", async ({ call, method, url, body }) => {
    await call(api());
    expect(server.last.method).toBe(method);
    expect(server.last.url).toBe(url);
    expect(server.last.body).toBe(body ?? "");
  });
});
