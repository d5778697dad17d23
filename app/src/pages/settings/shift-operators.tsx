import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsShiftOperatorsPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.shiftOperators", "Navbatchilar (PIN)")} />;
}
