import { useTranslation } from "react-i18next";

export function FullScreenLoading() {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-full items-center justify-center text-muted-foreground" role="status">
      {t("app.loading", "Yuklanmoqda…")}
    </div>
  );
}
