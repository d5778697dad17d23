export { PharmacyPrinterPage as SettingsPharmacyPrinterPage } from "./printers/pharmacy-printer-page";
