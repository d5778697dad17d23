import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function JournalLayoutSettingsPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.journalLayout", "Jurnal ko‘rinishi")} />;
}
