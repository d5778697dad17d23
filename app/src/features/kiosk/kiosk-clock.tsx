import { useNow } from "../../hooks/use-now";
import { uzLongDayText, uzTimeText } from "../../lib/uz-date";

/** The display's clock: hour and minute, and the weekday, day and month under it. */
export function KioskClock() {
  const now = useNow(1000);
  return (
    <div className="text-right" data-testid="kiosk-clock">
      <p className="text-6xl font-bold tabular-nums">{uzTimeText(now)}</p>
      <p className="text-2xl text-slate-400">{uzLongDayText(now)}</p>
    </div>
  );
}
