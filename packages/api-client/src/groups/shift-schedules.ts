import type { HttpMethods } from "../client";
import { queryString } from "../query";

/** Texts by locale ("uz-Latn", "ru", …). */
export type I18nText = Partial<Record<string, string>>;

export interface ShiftSchedule {
  id: string;
  name_i18n: I18nText;
  code?: string | null;
  color?: string | null;
  /** "HH:MM:SS" */
  start_time: string;
  end_time: string;
  /** 1 = Monday … 7 = Sunday, ascending. */
  days_of_week: number[];
}

export interface ScheduleOperator {
  id: string;
  full_name: string;
  role: string;
  color?: string | null;
}

/** A schedule valid on a given day, with the operators assigned to it. */
export interface ScheduleForDate {
  id: string;
  name_i18n: I18nText;
  start_time: string;
  end_time: string;
  operators: { operator: ScheduleOperator }[];
}

export interface ScheduleAssignment {
  id: string;
  operator_id: string;
  is_primary?: boolean;
}

export interface ShiftScheduleBody {
  name_i18n: I18nText;
  code?: string;
  color?: string;
  start_time: string;
  end_time: string;
  days_of_week: number[];
}

export function createShiftSchedulesGroup(http: HttpMethods) {
  return {
    list: (includeArchived = false) =>
      http.get<ShiftSchedule[]>(`/api/v1/shift-schedules${includeArchived ? "?includeArchived=true" : ""}`),
    /** `date` "YYYY-MM-DD"; today when absent. */
    forDate: (date?: string) => http.get<ScheduleForDate[]>(`/api/v1/shift-schedules/for-date${queryString({ date })}`),
    create: (body: ShiftScheduleBody) => http.post("/api/v1/shift-schedules", body),
    update: (id: string, body: Partial<ShiftScheduleBody>) => http.patch(`/api/v1/shift-schedules/${id}`, body),
    archive: (id: string) => http.delete(`/api/v1/shift-schedules/${id}`),
    assignments: (id: string) => http.get<ScheduleAssignment[]>(`/api/v1/shift-schedules/${id}/assignments`),
    addAssignment: (id: string, body: { operator_id: string; is_primary?: boolean }) =>
      http.post(`/api/v1/shift-schedules/${id}/assignments`, body),
    removeAssignment: (assignmentId: string) =>
      http.delete(`/api/v1/shift-schedules/assignments/${assignmentId}`),
  };
}

export type ShiftSchedulesGroup = ReturnType<typeof createShiftSchedulesGroup>;
