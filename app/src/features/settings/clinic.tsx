import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsClinicPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.clinic", "Umumiy")} />;
}
