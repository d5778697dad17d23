import type { HttpMethods } from "../client";

export interface Doctor {
  id: string;
  full_name: string;
  role: string;
  phone?: string | null;
  avatar_url?: string | null;
  position?: string | null;
  specialization?: string | null;
}

/** A doctor's sign-in profile, the key payroll uses. */
export interface PayrollDoctor {
  id: string;
  full_name: string;
  role: string;
  phone: string | null;
  avatar_url: string | null;
}

export interface DoctorsGroup {
  list(): Promise<Doctor[]>;
  /** Every doctor profile of the clinic; the server links questionnaire doctors to profiles first. */
  payrollList(): Promise<PayrollDoctor[]>;
}

export function createDoctorsGroup(http: HttpMethods): DoctorsGroup {
  return {
    list: () => http.get("/api/v1/doctors"),
    payrollList: () => http.get("/api/v1/doctors/payroll-list"),
  };
}
