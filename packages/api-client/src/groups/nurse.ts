import type { HttpMethods } from "../client";

/** Which nurse works on which floor on which weekday (0 = Sunday … 6 = Saturday). */
export interface NurseSchedule {
  id: string;
  nurse_id: string;
  floor: number;
  day_of_week: number;
  start_time: string;
  end_time: string;
  is_active: boolean;
  nurse: { id: string; full_name: string; role: string } | null;
}

export interface NurseScheduleBody {
  nurse_id: string;
  floor: number;
  day_of_week: number;
  start_time?: string;
  end_time?: string;
  is_active?: boolean;
}

/** The nurse duty rows of the nurse group. */
export function createNurseGroup(http: HttpMethods) {
  return {
    listSchedules: () => http.get<NurseSchedule[]>("/api/v1/nurse/schedules"),
    /** Saving the same nurse, floor and weekday again replaces the row. */
    upsertSchedule: (body: NurseScheduleBody) => http.post<{ id: string }>("/api/v1/nurse/schedules", body),
    deleteSchedule: (id: string) => http.patch<{ ok: boolean }>(`/api/v1/nurse/schedules/${id}/delete`, {}),
  };
}

export type NurseGroup = ReturnType<typeof createNurseGroup>;
