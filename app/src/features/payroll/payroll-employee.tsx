import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function PayrollEmployeePage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.payrollEmployee", "Xodim maoshi")} />;
}
