import { z } from "zod";
import { checked } from "../answer";
import type { HttpMethods } from "../client";
import { queryString } from "../query";

export const activityRecordSchema = z.object({
  id: z.string(),
  /** A dotted code: "reception.checkout", "transaction.edited", … */
  action: z.string(),
  resource_type: z.string(),
  resource_id: z.string().nullable(),
  summary_i18n: z.record(z.string(), z.string()),
  /** `before` and `after` of the changed record where the action changed one. */
  metadata: z.record(z.string(), z.unknown()),
  created_at: z.string(),
  actor: z.object({ full_name: z.string(), role: z.string() }).nullable(),
});
export type ActivityRecord = z.output<typeof activityRecordSchema>;

export interface ActivityParams {
  /** 1..500; default 100. */
  limit?: number | null;
  from?: string | null;
  to?: string | null;
  actor?: string | null;
  action?: string | null;
  resource_type?: string | null;
  resource_id?: string | null;
  patient_id?: string | null;
}

export function createAuditGroup(http: HttpMethods) {
  return {
    activity: (params: ActivityParams = {}) =>
      checked(
        z.array(activityRecordSchema),
        http.get(
          `/api/v1/audit/activity${queryString({
            limit: params.limit,
            from: params.from,
            to: params.to,
            actor: params.actor,
            action: params.action,
            resource_type: params.resource_type,
            resource_id: params.resource_id,
            patient_id: params.patient_id,
          })}`,
        ),
      ),
  };
}

export type AuditGroup = ReturnType<typeof createAuditGroup>;
