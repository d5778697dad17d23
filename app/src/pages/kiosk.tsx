import { useTranslation } from "react-i18next";
import { StandalonePlaceholder } from "../components/standalone-placeholder";

export function KioskPage() {
  const { t } = useTranslation();
  return <StandalonePlaceholder title={t("nav.kiosk", "Navbat kioski")} />;
}
