import { Card } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { ShiftBar } from "../components/shifts/shift-bar";

/** The reception desk; for now its header with the cash shift bar. */
export function ReceptionPage() {
  const { t } = useTranslation();
  return (
    <section className="mx-auto flex max-w-6xl flex-col gap-4 p-6" data-testid="reception-page">
      <header className="flex flex-col gap-3">
        <h1 className="text-2xl font-semibold">{t("nav.reception", "Qabulxona")}</h1>
        <ShiftBar />
      </header>
      <Card className="p-8 text-center text-muted-foreground">{t("app.underConstruction", "Bu bo‘lim tayyorlanmoqda")}</Card>
    </section>
  );
}
