import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function PayrollPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.payroll", "Maosh")} />;
}
