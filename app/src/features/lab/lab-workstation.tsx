import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function LabWorkstationPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("nav.labWorkstation", "Lab ish stoli")} />;
}
