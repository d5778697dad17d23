/** Every journal read starts with this key, so a change anywhere refreshes them all. */
export const JOURNAL_KEY = ["journal"] as const;
export const LAYOUT_KEY = ["journal", "layout"] as const;

export const FEED_POLL_MS = 60_000;
export const SUMMARY_POLL_MS = 60_000;
export const ACTIVITY_POLL_MS = 30_000;
/** The layout's presentation is kept this long before it is read again. */
export const LAYOUT_STALE_MS = 60_000;

/** Tables whose changes the full journal follows. */
export const JOURNAL_LIVE_TABLES = ["transactions", "pharmacy_sales", "expenses", "inpatient_stays"] as const;
/** Tables whose changes the reception desk's journal follows. */
export const RECEPTION_LIVE_TABLES = ["transactions", "pharmacy_sales"] as const;
