import { useTranslation } from "react-i18next";

/** Shown in the page area while a page's code loads. */
export function PageLoading() {
  const { t } = useTranslation();
  return (
    <div className="p-6 text-sm text-muted-foreground" role="status">
      {t("app.loading", "Yuklanmoqda…")}
    </div>
  );
}
