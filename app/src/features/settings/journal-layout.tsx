export { JournalLayoutSettingsPage } from "../journal/layout-settings-page";
