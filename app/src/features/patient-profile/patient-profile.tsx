import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function PatientProfilePage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.patientProfile", "Bemor profili")} />;
}
