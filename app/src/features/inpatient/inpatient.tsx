import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function InpatientPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.inpatient", "Statsionar")} />;
}
