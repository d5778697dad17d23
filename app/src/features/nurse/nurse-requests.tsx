import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function NurseRequestsPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.nurseRequests", "Hamshira so‘rovlari")} />;
}
