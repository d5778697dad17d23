import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsPharmacyPrinterPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.pharmacyPrinter", "Dorixona chek printeri")} />;
}
