import { useQuery } from "@tanstack/react-query";
import { Card } from "@tulpor/ui-web";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { api } from "../../lib/api";
import { staffRoleLabel } from "../../lib/role-labels";
import { dateTimeText } from "../../lib/uz-moment";
import { actionLabel, activityGroup, filterActivity } from "./activity-labels";
import { SearchField } from "./journal-filters";
import { ACTIVITY_POLL_MS, JOURNAL_KEY } from "./journal-keys";

export const ACTIVITY_LIMIT = 300;

/** Staff actions of the clinic, newest first, read every 30 seconds. */
export function ActivityView() {
  const { t } = useTranslation();
  const [text, setText] = useState("");
  const activity = useQuery({
    queryKey: [...JOURNAL_KEY, "activity"],
    queryFn: () => api.audit.activity({ limit: ACTIVITY_LIMIT }),
    refetchInterval: ACTIVITY_POLL_MS,
  });
  const shown = useMemo(() => filterActivity(activity.data ?? [], text), [activity.data, text]);

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-center gap-3">
        <SearchField value={text} onChange={setText} placeholder={t("journal.activity.search", "Xodim ismi yoki amal bo‘yicha qidirish...")} />
        <span className="text-sm text-muted-foreground">{t("journal.activity.count", "Oxirgi {{count}} ta yozuv", { count: shown.length })}</span>
      </div>
      {activity.isPending ? (
        <p className="text-sm text-muted-foreground" role="status">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : activity.isError ? (
        <EmptyState title={t("journal.readFailed", "Jurnalni o'qib bo'lmadi")} hint={activity.error.message} />
      ) : shown.length === 0 ? (
        <EmptyState
          title={t("journal.activity.empty", "Faoliyat yozuvlari yo‘q")}
          hint={t("journal.activity.emptyHint", "Lab, shifokor, qabul va boshqa jarayonlar shu yerda ko‘rinadi")}
        />
      ) : (
        <Card className="overflow-x-auto p-0">
          <table className="w-full text-sm" data-testid="activity-table">
            <thead className="bg-muted/50 text-left text-xs text-muted-foreground">
              <tr>
                <th className="px-3 py-2 font-medium">{t("journal.col.when", "Sana/Vaqt")}</th>
                <th className="px-3 py-2 font-medium">{t("journal.col.source", "Bo'lim")}</th>
                <th className="px-3 py-2 font-medium">{t("journal.activity.action", "Amal")}</th>
                <th className="px-3 py-2 font-medium">{t("journal.activity.actor", "Xodim")}</th>
              </tr>
            </thead>
            <tbody>
              {shown.map((record) => {
                const group = activityGroup(record.action);
                const label = actionLabel(record.action);
                return (
                  <tr key={record.id} className="border-t border-border" data-testid="activity-row">
                    <td className="px-3 py-2 tabular-nums">{dateTimeText(record.created_at)}</td>
                    <td className="px-3 py-2">
                      <span className="rounded-full bg-muted px-2 py-0.5 text-xs">{t(group.labelKey, group.label)}</span>
                    </td>
                    <td className="px-3 py-2">{label ? t(label.labelKey, label.label) : record.action}</td>
                    <td className="px-3 py-2">
                      <span className="block">{record.actor?.full_name ?? "—"}</span>
                      {record.actor?.role && <span className="block text-xs text-muted-foreground">{staffRoleLabel(record.actor.role, t)}</span>}
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </Card>
      )}
    </div>
  );
}
