import { Button } from "@tulpor/ui-web";
import { useTranslation } from "react-i18next";

/** Replaces a page that failed to load or render; details stay out of the user's sight. */
export function RouteError() {
  const { t } = useTranslation();
  return (
    <div className="flex min-h-full flex-col items-center justify-center gap-4 p-6 text-center" role="alert">
      <p className="text-lg font-medium">{t("app.pageFailed", "Sahifani ochib bo‘lmadi")}</p>
      <Button variant="outline" onClick={() => window.location.reload()}>
        {t("action.reload", "Qayta yuklash")}
      </Button>
    </div>
  );
}
