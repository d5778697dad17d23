import type { HttpMethods } from "../client";
import { givenQuery } from "../query";

export type ReferralKind = "diagnostic" | "lab" | "service" | "inpatient" | "other";
export type ReferralUrgency = "routine" | "urgent" | "stat";
export type ReferralStatus = "pending" | "received" | "billed" | "completed" | "canceled";

export interface ReferralTarget {
  id: string;
  name: string;
  price_uzs: number;
}

/** A referral with the rows it names. */
export interface ReferralRow {
  id: string;
  patient_id: string;
  referral_kind: ReferralKind;
  urgency: ReferralUrgency;
  status: ReferralStatus;
  clinical_indication: string | null;
  created_at: string;
  patient: { id: string; full_name: string; phone: string | null } | null;
  doctor: { id: string; full_name: string } | null;
  service: ReferralTarget | null;
  diagnostic: ReferralTarget | null;
  lab: ReferralTarget | null;
}

export interface ReferralListParams {
  status?: ReferralStatus | null;
  kind?: ReferralKind | null;
  patient_id?: string | null;
  doctor_id?: string | null;
  specialty?: string | null;
  target_doctor_id?: string | null;
}

export function createReferralsGroup(http: HttpMethods) {
  const path = (id: string) => `/api/v1/referrals/${encodeURIComponent(id)}`;
  return {
    list: (params: ReferralListParams = {}) =>
      http.get<ReferralRow[]>(
        `/api/v1/referrals${givenQuery({
          status: params.status,
          kind: params.kind,
          patient_id: params.patient_id,
          doctor_id: params.doctor_id,
          specialty: params.specialty,
          target_doctor_id: params.target_doctor_id,
        })}`,
      ),
    create: (body: Record<string, unknown>) => http.post<ReferralRow>("/api/v1/referrals", body),
    receive: (id: string) => http.patch(`${path(id)}/receive`),
    complete: (id: string) => http.patch(`${path(id)}/complete`),
    cancel: (id: string, reason?: string) =>
      http.patch(`${path(id)}/cancel`, reason === undefined ? {} : { reason }),
  };
}

export type ReferralsGroup = ReturnType<typeof createReferralsGroup>;
