import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function InpatientStayPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.inpatientStay", "Statsionar bemori")} />;
}
