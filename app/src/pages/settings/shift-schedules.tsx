import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsShiftSchedulesPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.shiftSchedules", "Smena jadvallari")} />;
}
