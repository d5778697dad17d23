// The journal's records as the client hands them over.
export type {
  ActivityRecord,
  JournalFeedEntry as FeedEntry,
  JournalLayoutRow as LayoutRow,
  JournalSummary,
} from "@tulpor/api-client";
