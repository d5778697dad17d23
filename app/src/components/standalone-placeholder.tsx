import { Card } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";

/** The place of a page outside the shell that is not built yet. */
export function StandalonePlaceholder({ title }: { title: string }) {
  const { t } = useTranslation();
  return (
    <main className="flex min-h-full items-center justify-center p-4" data-testid="page-placeholder">
      <Card className="w-full max-w-md p-8 text-center">
        <h1 className="mb-2 text-xl font-semibold">{title}</h1>
        <p className="text-muted-foreground">{t("app.underConstruction", "Bu bo‘lim tayyorlanmoqda")}</p>
      </Card>
    </main>
  );
}
