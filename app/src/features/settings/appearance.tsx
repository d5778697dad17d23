import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsAppearancePage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.appearance", "Ko‘rinish (shaxsiy)")} />;
}
