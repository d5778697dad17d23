import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function AppointmentRequestsPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.appointmentRequests", "Navbat so‘rovlari")} />;
}
