import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function AnalyticsDoctorsPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.analyticsDoctors", "Shifokorlar bo‘yicha")} />;
}
