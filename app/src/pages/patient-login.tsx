import { useTranslation } from "react-i18next";
import { StandalonePlaceholder } from "../components/standalone-placeholder";

export function PatientLoginPage() {
  const { t } = useTranslation();
  return <StandalonePlaceholder title={t("nav.patientLogin", "Bemor kabineti")} />;
}
