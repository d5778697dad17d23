import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function JournalEntryPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.journalEntry", "Jurnal yozuvi")} />;
}
