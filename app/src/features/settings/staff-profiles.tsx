import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsStaffProfilesPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.staffProfiles", "Xodimlar anketasi")} />;
}
