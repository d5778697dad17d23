import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsThermalPrintersPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.thermalPrinters", "Termal printer (silent)")} />;
}
