import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsDataAdminPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.dataAdmin", "Ma'lumotlarni o'chirish")} />;
}
