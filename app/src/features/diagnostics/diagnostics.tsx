import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function DiagnosticsPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.diagnostics", "Diagnostika")} />;
}
