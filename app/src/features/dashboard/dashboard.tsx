import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function DashboardPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.dashboard", "Boshqaruv paneli")} />;
}
