import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsWebProfilePage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.webProfile", "Web profil")} />;
}
