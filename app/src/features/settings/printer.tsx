export { ReceiptPrinterPage as SettingsPrinterPage } from "./printers/receipt-printer-page";
