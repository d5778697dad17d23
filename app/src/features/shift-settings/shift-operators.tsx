import { useQuery } from "@tanstack/react-query";
import type { ShiftOperator } from "@tulpor/api-client";
import { Button, Card, cn } from "@tulpor/ui-web";
import { KeyRound } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { EmptyState } from "../../components/empty-state";
import { OperatorMark } from "../../components/operator-mark";
import { OperatorFormDialog } from "./operator-form-dialog";
import { OperatorPinDialog } from "./operator-pin-dialog";
import { api } from "../../lib/api";
import { operatorRoleColour, operatorRoleLabel, operatorState } from "./operator-roles";
import { SHIFT_KEYS } from "../shifts/query-keys";
import { EditRowButton, RemoveRowButton, ShiftSettingsPage, useRowRemoval } from "./shift-settings-page";

type OperatorDialog = { kind: "new" } | { kind: "edit" | "pin"; operator: ShiftOperator } | null;

const STATE_CLASSES = {
  locked: "bg-red-100 text-red-800 dark:bg-red-900/40 dark:text-red-300",
  active: "bg-emerald-100 text-emerald-800 dark:bg-emerald-900/40 dark:text-emerald-300",
  inactive: "bg-muted text-muted-foreground",
} as const;

/** Shift operators: people who open cash shifts with a personal PIN. */
export function SettingsShiftOperatorsPage() {
  const { t } = useTranslation();
  const [dialog, setDialog] = useState<OperatorDialog>(null);
  const operators = useQuery({ queryKey: SHIFT_KEYS.operators, queryFn: () => api.shiftOperators.list() });
  const archive = useRowRemoval((id) => api.shiftOperators.archive(id), t("settings.operators.archived", "Operator arxivlandi"), [
    "shift-operators",
  ]);
  const rows = [...(operators.data ?? [])].sort((a, b) => a.sort_order - b.sort_order);
  const now = new Date();
  const stateLabel = {
    locked: t("settings.operators.locked", "PIN bloklangan"),
    active: t("settings.operators.active", "Faol"),
    inactive: t("settings.operators.inactive", "Nofaol"),
  };

  return (
    <ShiftSettingsPage
      testId="shift-operators-page"
      title={t("settings.operators.title", "Navbatchilar (PIN bilan)")}
      description={t(
        "settings.operators.description",
        "Kassa va qabulxona navbatchilarini PIN-kod orqali autentifikatsiya qilamiz. PIN faqat Argon2id xesh shaklida saqlanadi.",
      )}
      addLabel={t("settings.operators.add", "Navbatchi qo‘shish")}
      onAdd={() => setDialog({ kind: "new" })}
      pending={operators.isPending}
      isEmpty={rows.length === 0}
      emptyState={
        <EmptyState
          title={t("settings.operators.emptyTitle", "Hali navbatchilar yo‘q")}
          hint={t("settings.operators.emptyHint", "Birinchi navbatchini qo‘shing va unga PIN bering")}
          action={
            <Button size="sm" onClick={() => setDialog({ kind: "new" })}>
              {t("settings.operators.addShort", "Qo‘shish")}
            </Button>
          }
        />
      }
      dialog={
        <>
          {dialog?.kind === "new" && <OperatorFormDialog onClose={() => setDialog(null)} />}
          {dialog?.kind === "edit" && <OperatorFormDialog operator={dialog.operator} onClose={() => setDialog(null)} />}
          {dialog?.kind === "pin" && <OperatorPinDialog operator={dialog.operator} onClose={() => setDialog(null)} />}
        </>
      }
    >
        <Card className="overflow-x-auto">
          <table className="w-full text-sm" data-testid="operators-table">
            <thead>
              <tr className="text-left text-xs text-muted-foreground">
                <th className="px-4 py-2 font-medium">{t("settings.operators.name", "Ism")}</th>
                <th className="px-4 py-2 font-medium">{t("settings.operators.role", "Rol")}</th>
                <th className="px-4 py-2 font-medium">{t("settings.operators.phone", "Telefon")}</th>
                <th className="px-4 py-2 font-medium">{t("settings.operators.state", "Holat")}</th>
                <th className="px-4 py-2" />
              </tr>
            </thead>
            <tbody>
              {rows.map((op) => {
                const state = operatorState(op, now);
                const roleColour = operatorRoleColour(op.role);
                return (
                  <tr key={op.id} className="border-t border-border">
                    <td className="px-4 py-2">
                      <span className="flex items-center gap-3">
                        <OperatorMark name={op.full_name} color={op.color} />
                        <span className="whitespace-nowrap font-medium">{op.full_name}</span>
                      </span>
                    </td>
                    <td className="px-4 py-2">
                      <span
                        className="rounded-full px-2 py-0.5 text-xs font-medium text-white"
                        style={{ backgroundColor: roleColour ?? "#64748b" }}
                      >
                        {operatorRoleLabel(op.role, t)}
                      </span>
                    </td>
                    <td className="whitespace-nowrap px-4 py-2">{op.phone ?? "—"}</td>
                    <td className="px-4 py-2">
                      <span className={cn("rounded-full px-2 py-0.5 text-xs font-medium", STATE_CLASSES[state])}>
                        {stateLabel[state]}
                      </span>
                    </td>
                    <td className="px-4 py-2">
                      <div className="flex justify-end gap-1">
                        <Button size="sm" variant="ghost" onClick={() => setDialog({ kind: "pin", operator: op })}>
                          <KeyRound className="h-4 w-4" aria-hidden />
                          {t("settings.operators.pinButton", "PIN")}
                        </Button>
                        <EditRowButton onClick={() => setDialog({ kind: "edit", operator: op })} />
                        <RemoveRowButton
                          className="text-red-600"
                          label={t("settings.operators.archive", "Arxivlash")}
                          disabled={archive.isPending}
                          onClick={() => archive.mutate(op.id)}
                        />
                      </div>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </Card>
    </ShiftSettingsPage>
  );
}
