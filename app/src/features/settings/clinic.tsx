import { OWNER_ROLES } from "@tulpor/schemas";
import { Card } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";
import { useAuth } from "../../providers/auth-context";
import { JournalPinCard } from "../journal/journal-pin-card";

/** "Klinika ma'lumotlari": the clinic's journal PIN (owners change it). */
export function SettingsClinicPage() {
  const { t } = useTranslation();
  const { role } = useAuth();
  const owner = OWNER_ROLES.includes(role);
  return (
    <section className="mx-auto flex max-w-4xl flex-col gap-4 p-4 md:p-6" data-testid="settings-clinic-page">
      <h1 className="text-2xl font-semibold">{t("journal.pin.pageTitle", "Klinika ma'lumotlari")}</h1>
      {owner ? (
        <JournalPinCard />
      ) : (
        <Card className="p-4 text-sm text-muted-foreground">
          {t("journal.pin.ownersOnly", "Jurnal PIN-kodini faqat klinika egasi yoki administrator o'zgartiradi.")}
        </Card>
      )}
    </section>
  );
}
