import { Card } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";

/** The place of a page that is not built yet: its title and a plain note. */
export function PagePlaceholder({ title }: { title: string }) {
  const { t } = useTranslation();
  return (
    <section className="mx-auto max-w-5xl p-6" data-testid="page-placeholder">
      <h1 className="mb-4 text-2xl font-semibold">{title}</h1>
      <Card className="p-8 text-center text-muted-foreground">{t("app.underConstruction", "Bu bo‘lim tayyorlanmoqda")}</Card>
    </section>
  );
}
