import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function DoctorWorkspacePage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.doctor", "Shifokor oynasi")} />;
}
