import { useMutation } from "@tanstack/react-query";
import { Button, Dialog, FIELD_CLASS } from "@tulpor/ui-web";
import { RefreshCw, TriangleAlert } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../lib/api";
import { toastError } from "../../lib/toast-error";
import { BOT_NAME, credentialsText, generatePassword } from "./bot-password";

export interface LoginDialogProps {
  patientId: string;
  /** Null to create an account; the account's user name to reset its password. */
  username: string | null;
  onClose: () => void;
  onSaved: () => void;
}

/** The new account, or a new password for the existing one; the password is shown only here. */
export function LoginDialog({ patientId, username, onClose, onSaved }: LoginDialogProps) {
  const { t } = useTranslation();
  const creating = username === null;
  const [name, setName] = useState("");
  const [password, setPassword] = useState(() => generatePassword());
  const save = useMutation({
    mutationFn: async () => {
      if (creating) await api.patients.createLogin(patientId, { username: name.trim(), password });
      else await api.patients.resetLoginPassword(patientId, password);
    },
    onSuccess: () => {
      toast.success(creating ? t("patientProfile.login.created", "Akkaunt yaratildi") : t("patientProfile.login.reset", "Parol yangilandi"));
      onSaved();
    },
    onError: (error) => toastError(error),
  });
  const shownName = creating ? name.trim() : username;
  const copy = () => {
    navigator.clipboard.writeText(credentialsText(shownName, password)).then(
      () => toast.success(t("patientProfile.login.copied", "Nusxalandi — bemorga yuboring")),
      () => toast.error(t("patientProfile.login.copyFailed", "Nusxalashda xato")),
    );
  };
  const disabled = (creating && name.trim() === "") || password === "" || save.isPending;

  return (
    <Dialog
      open
      onOpenChange={(open) => !open && onClose()}
      title={creating ? t("patientProfile.login.newTitle", "Yangi login akkaunt") : t("patientProfile.login.resetTitle", "Parolni yangilash")}
      description={t("patientProfile.login.dialogText", "Bemor {{bot}} ga ushbu ma'lumotlar bilan kirishi mumkin.", { bot: BOT_NAME })}
      footer={
        <>
          <Button variant="outline" onClick={copy} disabled={shownName === "" || password === ""}>{t("patientProfile.login.copy", "Nusxalash")}</Button>
          <Button variant="ghost" onClick={onClose}>{t("patientProfile.login.cancel", "Bekor")}</Button>
          <Button disabled={disabled} onClick={() => save.mutate()}>{t("patientProfile.login.save", "Saqlash")}</Button>
        </>
      }
    >
      {creating ? (
        <label className="flex flex-col gap-1.5 text-sm font-medium">
          {t("patientProfile.login.username", "Username")}
          <input className={FIELD_CLASS} maxLength={60} autoComplete="off" placeholder={t("patientProfile.login.usernamePlaceholder", "masalan: {{example}}", { example: "alisher2026" })} value={name} onChange={(event) => setName(event.target.value)} />
          <span className="text-xs font-normal text-muted-foreground">
            {t("patientProfile.login.usernameHint", "Faqat lotin harflari, raqamlar va _ . - ruxsat. 3-60 belgi.")}
          </span>
        </label>
      ) : (
        <p className="text-sm">{t("patientProfile.login.usernameLine", "Username: {{name}}", { name: username })}</p>
      )}
      <label className="flex flex-col gap-1.5 text-sm font-medium">
        {t("patientProfile.login.password", "Parol")}
        <span className="flex gap-2">
          <input className={FIELD_CLASS} autoComplete="off" maxLength={128} value={password} onChange={(event) => setPassword(event.target.value)} data-testid="bot-password" />
          <Button variant="outline" size="icon" aria-label={t("patientProfile.login.generate", "Yangi parol")} title={t("patientProfile.login.generate", "Yangi parol")} onClick={() => setPassword(generatePassword())}>
            <RefreshCw className="h-4 w-4" aria-hidden />
          </Button>
        </span>
      </label>
      <p className="flex items-start gap-2 rounded-md border border-amber-300 bg-amber-50 p-2 text-sm text-amber-900 dark:bg-amber-950 dark:text-amber-100">
        <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0" aria-hidden />
        {t("patientProfile.login.warning", "Parolni hozir ko'chirib oling — keyin u faqat shifrlangan holda saqlanadi.")}
      </p>
    </Dialog>
  );
}
