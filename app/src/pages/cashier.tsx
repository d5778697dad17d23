import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../components/page-placeholder";

export function CashierPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.cashier", "Kassa")} />;
}
