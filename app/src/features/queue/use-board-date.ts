import { useState } from "react";
import { useNow } from "../../hooks/use-now";
import { localDateKey } from "../../lib/uz-date";

/**
 * The board's day: today's local calendar date, following midnight while nobody has picked a
 * day; a picked day stays. An emptied field goes back to today.
 */
export function useBoardDate(): [string, (date: string) => void] {
  const today = localDateKey(useNow(60_000));
  const [picked, setPicked] = useState<string | null>(null);
  return [picked ?? today, (date) => setPicked(date === "" ? null : date)];
}
