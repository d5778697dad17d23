import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { ReferralRow } from "@tulpor/api-client";
import { Button, Card } from "@tulpor/ui-web";
import { BedDouble, FlaskConical, ScanLine, Stethoscope, type LucideIcon } from "lucide-react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../../lib/api";
import { toastError } from "../../../lib/toast-error";
import { referralMark, referralTarget, type ReferralMark } from "./referral-row-text";

/** Cache key of the pending referrals; every referral read starts with "referrals". */
export const PENDING_REFERRALS_KEY = ["referrals", "pending"] as const;
export const REFERRALS_POLL_MS = 30_000;
const SHOWN_ROWS = 8;

const MARK_ICONS: Record<ReferralMark, LucideIcon> = {
  examination: ScanLine,
  laboratory: FlaskConical,
  bed: BedDouble,
  stethoscope: Stethoscope,
};

export interface ReferralsInboxProps {
  /** The row whose "Chek" was pressed; the inbox itself receives it on the server and toasts. */
  onReceive: (row: ReferralRow) => void;
}

/** Doctors' referrals waiting at the desk; shown only while there are any. */
export function ReferralsInbox({ onReceive }: ReferralsInboxProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const pending = useQuery({
    queryKey: PENDING_REFERRALS_KEY,
    queryFn: () => api.referrals.list({ status: "pending" }),
    refetchInterval: REFERRALS_POLL_MS,
  });

  // The row is handed to the desk only once the server has taken it off the pending list, so a
  // failed receive leaves it waiting here instead of being taken in twice.
  const receive = useMutation({
    mutationFn: (row: ReferralRow) => api.referrals.receive(row.id),
    onSuccess: (_result, row) => {
      onReceive(row);
      toast.success(t("reception.referrals.received", "Bemor qabulga yo‘naltirildi"));
    },
    onError: (error) => toastError(error),
    onSettled: () => queryClient.invalidateQueries({ queryKey: ["referrals"] }),
  });

  const rows = pending.data ?? [];
  if (rows.length === 0) return null;

  return (
    <Card className="flex flex-col gap-3 p-4">
      <h2 className="flex items-center gap-2 text-sm font-semibold">
        {t("reception.referrals.title", "Shifokorlardan yo‘llanmalar")}
        <span className="rounded-full bg-primary/10 px-2 py-0.5 text-xs text-primary tabular-nums">{rows.length}</span>
      </h2>
      <ul className="flex flex-col divide-y divide-border">
        {rows.slice(0, SHOWN_ROWS).map((row) => {
          const mark = referralMark(row.referral_kind);
          const Icon = MARK_ICONS[mark];
          return (
            <li key={row.id} className="flex items-center gap-3 py-2" data-testid="referral-row">
              <span className="text-muted-foreground" data-mark={mark}>
                <Icon className="h-4 w-4" aria-hidden />
              </span>
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-medium">{row.patient?.full_name ?? "—"}</p>
                <p className="truncate text-xs text-muted-foreground">{`${referralTarget(row)} • ${row.doctor?.full_name ?? "—"}`}</p>
              </div>
              {row.urgency !== "routine" && (
                <span className="rounded-full bg-red-600 px-2 py-0.5 text-xs font-medium text-white">{row.urgency}</span>
              )}
              <Button
                size="sm"
                variant="outline"
                disabled={receive.isPending && receive.variables.id === row.id}
                onClick={() => receive.mutate(row)}
              >
                {t("reception.referrals.take", "Chek")}
              </Button>
            </li>
          );
        })}
      </ul>
    </Card>
  );
}
