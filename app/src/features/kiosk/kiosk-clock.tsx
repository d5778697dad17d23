import { longDayText } from "@tulpor/i18n";
import { useTranslation } from "react-i18next";
import { useNow } from "../../hooks/use-now";
import { uzTimeText } from "../../lib/uz-date";

/** The display's clock: hour and minute, and the weekday, day and month under it in the page's language. */
export function KioskClock() {
  const { i18n } = useTranslation();
  const now = useNow(1000);
  return (
    <div className="text-right" data-testid="kiosk-clock">
      <p className="text-6xl font-bold tabular-nums">{uzTimeText(now)}</p>
      <p className="text-2xl text-slate-400">{longDayText(now, i18n.language)}</p>
    </div>
  );
}
