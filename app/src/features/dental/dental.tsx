import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function DentalPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.dental", "Stomatologiya")} />;
}
