import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function NursePage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.nurse", "Hamshira posti")} />;
}
