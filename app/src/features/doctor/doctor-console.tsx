import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function DoctorConsolePage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.doctorConsole", "Shifokor konsoli")} />;
}
