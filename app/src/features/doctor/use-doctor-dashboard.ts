import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../../lib/api";
import { useRealtimeRefresh } from "../../lib/use-realtime-refresh";
import { DOCTOR_KEYS } from "./doctor-keys";

/** How often the dashboard is read again without a change notification. */
export const DASHBOARD_POLL_MS = 20_000;

/**
 * The doctor's dashboard (queue, today's figures), read every 20 s and at once whenever the
 * queue table changes. `doctorId` null reads the signed-in doctor's.
 */
export function useDoctorDashboard(doctorId: string | null, enabled: boolean) {
  const queryClient = useQueryClient();
  useRealtimeRefresh("doc-ws-queue", enabled ? ["queues"] : [], () => void queryClient.invalidateQueries({ queryKey: ["doctor", "dashboard"] }));
  return useQuery({
    queryKey: DOCTOR_KEYS.dashboard(doctorId),
    queryFn: () => api.doctor.dashboard(doctorId),
    refetchInterval: DASHBOARD_POLL_MS,
    enabled,
  });
}
