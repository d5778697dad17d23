export { ThermalPrintersPage as SettingsThermalPrintersPage } from "./printers/thermal-printers-page";
