import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsPrinterPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.printer", "Chek printer")} />;
}
