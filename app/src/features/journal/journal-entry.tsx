export { JournalEntryPage } from "./entry/journal-entry-page";
