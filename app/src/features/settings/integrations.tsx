import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsIntegrationsPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.integrations", "Integratsiyalar")} />;
}
