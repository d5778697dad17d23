import { Card } from "@tulpor/ui-web";
import { CircleCheck, CircleX, LoaderCircle } from "lucide-react";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { shortId, storePatientSession, type MagicTokenResult } from "./patient-session";

type Stage = { kind: "checking" } | { kind: "done"; result: MagicTokenResult } | { kind: "failed"; message: string };

interface PatientLoginViewProps {
  /** The `token` query value; null or empty when the link has none. */
  token: string | null;
  /** POST /api/v1/public-bot/magic-token/consume with `{ token }`. */
  consume: (token: string) => Promise<MagicTokenResult>;
}

/** A patient's one-time link from the messaging bot: checks the token and keeps the session. */
export function PatientLoginView({ token, consume }: PatientLoginViewProps) {
  const { t } = useTranslation();
  const missing = !token;
  const [stage, setStage] = useState<Stage>({ kind: "checking" });

  useEffect(() => {
    if (!token) return;
    // A result that arrives after the page was left is dropped.
    let active = true;
    consume(token).then(
      (result) => {
        if (!active) return;
        storePatientSession(result);
        setStage({ kind: "done", result });
      },
      (error: unknown) => {
        if (active) setStage({ kind: "failed", message: error instanceof Error ? error.message : "" });
      },
    );
    return () => {
      active = false;
    };
  }, [token, consume]);

  const shown: Stage = missing ? { kind: "failed", message: t("auth.patientLogin.noToken", "Token topilmadi") } : stage;

  return (
    <main className="flex min-h-full items-center justify-center bg-muted p-4">
      <Card className="w-full max-w-md p-8 text-center" data-testid="patient-login">
        {shown.kind === "checking" && (
          <>
            <LoaderCircle aria-hidden="true" className="mx-auto h-10 w-10 animate-spin text-primary" />
            <h1 className="mt-4 text-xl font-semibold">{t("auth.patientLogin.checking", "Tekshirilmoqda…")}</h1>
            <p className="mt-2 text-sm text-muted-foreground">{t("auth.patientLogin.checkingHint", "Telegram bot tokeni tasdiqlanmoqda")}</p>
          </>
        )}
        {shown.kind === "done" && (
          <>
            <CircleCheck aria-hidden="true" className="mx-auto h-10 w-10 text-green-600" />
            <h1 className="mt-4 text-xl font-semibold">{t("auth.patientLogin.success", "Muvaffaqiyatli kirildi")}</h1>
            <p className="mt-2 text-sm text-muted-foreground">
              {t("auth.patientLogin.loading", "Klinikangiz ma'lumotlari yuklanmoqda. Iltimos kuting…")}
            </p>
            <dl className="mt-4 grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-left text-sm">
              <dt className="text-muted-foreground">{t("auth.patientLogin.patientId", "Bemor ID:")}</dt>
              <dd className="font-mono">{shortId(shown.result.patient_id)}</dd>
              <dt className="text-muted-foreground">{t("auth.patientLogin.clinicId", "Klinika ID:")}</dt>
              <dd className="font-mono">{shortId(shown.result.clinic_id)}</dd>
            </dl>
            <p className="mt-4 text-xs text-muted-foreground">
              {t(
                "auth.patientLogin.comingSoon",
                "Bemor kabineti tez orada qo'shiladi. Hozircha tashriflar/tahlillar uchun klinikaga murojaat qiling yoki Telegram'dan bildirishnomalarni kuting.",
              )}
            </p>
          </>
        )}
        {shown.kind === "failed" && (
          <>
            <CircleX aria-hidden="true" className="mx-auto h-10 w-10 text-red-600" />
            <h1 className="mt-4 text-xl font-semibold">{t("auth.patientLogin.failed", "Kirish amalga oshmadi")}</h1>
            <p className="mt-2 text-sm" role="alert">
              {shown.message || t("auth.patientLogin.badToken", "Token noto'g'ri")}
            </p>
            <p className="mt-4 text-xs text-muted-foreground">
              {t("auth.patientLogin.retryHint", "Telegram bot'ga qaytib, qayta urinib ko'ring. Tokenlar 5 daqiqa amal qiladi.")}
            </p>
          </>
        )}
      </Card>
    </main>
  );
}
