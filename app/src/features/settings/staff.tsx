import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsStaffPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.staff", "Xodimlar (kirish)")} />;
}
