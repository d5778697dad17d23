import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsNurseSchedulesPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.nurseSchedules", "Hamshira navbatchiligi")} />;
}
