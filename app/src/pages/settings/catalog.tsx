import { useTranslation } from "react-i18next";
import { useParams } from "react-router";
import { PagePlaceholder } from "../../components/page-placeholder";
import { SETTINGS_MENU } from "./settings-menu";

export function SettingsCatalogPage() {
  const { t } = useTranslation();
  const { entity = "" } = useParams();
  const link = SETTINGS_MENU.flatMap((group) => group.links).find((l) => l.to === `/settings/catalog/${entity}`);
  return <PagePlaceholder title={link ? t(link.labelKey, link.label) : t("settings.catalog", "Katalog")} />;
}
