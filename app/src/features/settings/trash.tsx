import { useTranslation } from "react-i18next";
import { PagePlaceholder } from "../../components/page-placeholder";

export function SettingsTrashPage() {
  const { t } = useTranslation();
  return <PagePlaceholder title={t("settings.trash", "Savatcha (o'chirilganlar)")} />;
}
