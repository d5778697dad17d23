import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function PharmacySalePage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.pharmacySale", "Dorixona savdosi")} />;
}
