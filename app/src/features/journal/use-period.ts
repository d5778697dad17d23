import { useMemo, useState } from "react";
import { orderedRange, periodBounds, presetPeriod, type Period, type PeriodPreset } from "./period";

/** The chosen period: a preset (today at start) or a range of days, and its bounds as ISO moments. */
export function usePeriod(now: () => Date = () => new Date()) {
  const [preset, setPreset] = useState<PeriodPreset>("today");
  const [period, setPeriod] = useState<Period>(() => presetPeriod("today", now()));
  const bounds = useMemo(() => periodBounds(period), [period]);
  return {
    preset,
    period,
    bounds,
    choosePreset: (next: Exclude<PeriodPreset, "range">) => {
      setPreset(next);
      setPeriod(presetPeriod(next, now()));
    },
    chooseRange: (fromDay: string, toDay: string) => {
      setPreset("range");
      setPeriod(orderedRange(fromDay, toDay));
    },
  };
}
