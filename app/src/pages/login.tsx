import { Card } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";

/** The sign-in page (outside the shell). The sign-in form itself is being built. */
export function LoginPage() {
  const { t } = useTranslation();
  return (
    <main className="flex min-h-full items-center justify-center bg-muted p-4">
      <Card className="w-full max-w-sm p-8" data-testid="login-page">
        <div className="mb-6 flex items-center gap-2 text-lg font-semibold">
          <img src="/logo.svg" alt="" className="h-8 w-8" />
          {t("app.name", "Tulpor")}
        </div>
        <h1 className="text-2xl font-semibold">{t("auth.signInTitle", "Kirish")}</h1>
        <p className="mt-1 text-sm text-muted-foreground">{t("auth.signInSubtitle", "Klinikangizga kiring")}</p>
        <p className="mt-8 rounded-md border border-dashed border-border p-4 text-center text-sm text-muted-foreground">
          {t("app.underConstruction", "Bu bo‘lim tayyorlanmoqda")}
        </p>
      </Card>
    </main>
  );
}
