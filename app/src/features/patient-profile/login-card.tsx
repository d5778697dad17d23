import { useMutation, useQuery } from "@tanstack/react-query";
import { Button, Card, ConfirmDialog } from "@tulpor/ui-web";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { yearMonthDayText } from "../../lib/uz-moment";
import { BOT_NAME } from "./bot-password";
import { LoginDialog } from "./login-dialog";

type DialogMode = { kind: "create" } | { kind: "reset"; username: string } | null;

/** "Telegram bot kirishi": the patient's account for the clinic's chat bot. */
export function LoginCard({ patientId }: { patientId: string }) {
  const { t } = useTranslation();
  const [dialog, setDialog] = useState<DialogMode>(null);
  const [confirming, setConfirming] = useState(false);
  const login = useQuery({ queryKey: ["patients", patientId, "login"], queryFn: () => api.patients.getLogin(patientId) });
  const remove = useMutation({
    mutationFn: () => api.patients.deleteLogin(patientId),
    onSuccess: () => {
      toast.success(t("patientProfile.login.deleted", "Login akkaunt o'chirildi"));
      void login.refetch();
    },
    onError: (error) => toastError(error),
  });
  const account = login.data;

  return (
    <Card className="flex flex-col gap-3 p-4" data-testid="bot-login-card">
      <div>
        <h2 className="font-semibold">{t("patientProfile.login.title", "Telegram bot kirishi")}</h2>
        <p className="text-sm text-muted-foreground">{t("patientProfile.login.text", "Bemor {{bot}} orqali kirib, klinikangizdan ma'lumotlarni ko'rishi mumkin", { bot: BOT_NAME })}</p>
      </div>
      {login.isPending ? (
        <p className="text-sm text-muted-foreground">{t("app.loading", "Yuklanmoqda…")}</p>
      ) : login.isError ? (
        <p className="text-sm text-red-600">{login.error.message}</p>
      ) : account ? (
        <div className="flex flex-col gap-2 text-sm">
          <div className="flex flex-wrap items-center gap-2">
            <span>{t("patientProfile.login.usernameLabel", "Username:")}</span>
            <span className="font-mono font-medium" data-testid="bot-username">{account.username}</span>
            <span className={account.is_active ? "rounded-full bg-emerald-100 px-2 text-xs text-emerald-800" : "rounded-full bg-muted px-2 text-xs"}>
              {account.is_active ? t("patientProfile.login.active", "Faol") : t("patientProfile.login.inactive", "Nofaol")}
            </span>
          </div>
          {account.last_login_at && (
            <span className="text-muted-foreground">{t("patientProfile.login.lastLogin", "Oxirgi kirish: {{date}}", { date: yearMonthDayText(account.last_login_at) })}</span>
          )}
          <div className="flex flex-wrap gap-2">
            <Button size="sm" variant="outline" onClick={() => setDialog({ kind: "reset", username: account.username })}>
              {t("patientProfile.login.resetButton", "Parolni yangilash")}
            </Button>
            <Button size="sm" variant="danger" disabled={remove.isPending} onClick={() => setConfirming(true)}>
              {t("patientProfile.login.delete", "O'chirish")}
            </Button>
          </div>
        </div>
      ) : (
        <div className="flex flex-wrap items-center gap-3 text-sm">
          <span className="text-muted-foreground">{t("patientProfile.login.none", "Akkaunt yaratilmagan")}</span>
          <Button size="sm" onClick={() => setDialog({ kind: "create" })}>{t("patientProfile.login.create", "Akkaunt yaratish")}</Button>
        </div>
      )}
      {dialog && (
        <LoginDialog
          patientId={patientId}
          username={dialog.kind === "reset" ? dialog.username : null}
          onClose={() => setDialog(null)}
          onSaved={() => {
            setDialog(null);
            void login.refetch();
          }}
        />
      )}
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title={t("patientProfile.login.delete", "O'chirish")}
        message={t("patientProfile.login.deleteAsk", "Login akkauntni o'chirishni tasdiqlaysizmi?")}
        confirmLabel={t("patientProfile.login.delete", "O'chirish")}
        cancelLabel={t("patientProfile.login.cancel", "Bekor")}
        onConfirm={() => remove.mutate()}
      />
    </Card>
  );
}
