import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function AnalyticsServicesPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.analyticsServices", "Xizmatlar bo‘yicha")} />;
}
