import type { DoctorDashboard, DoctorQueueRow } from "@tulpor/api-client";

/** The patient in the doctor's room: the first row being served, else the first one called. */
export function currentRow(dashboard: DoctorDashboard | undefined): DoctorQueueRow | null {
  if (!dashboard) return null;
  return dashboard.queue.serving[0] ?? dashboard.queue.called[0] ?? null;
}
